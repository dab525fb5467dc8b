"""The absorption of H2O and D2O at 296 K from wexla's line lists: the
levels of J = 0 to 7 up to 2500 cm-1 above the ground, the lines of the
point-charge dipole, their intensities drawn as sticks against the
wavenumber (docs/python.md; writes docs/absorption-296K.png).

    PYTHONPATH=build/python /usr/bin/python3 python/examples/absorption.py [OUT.png]
"""

import sys
import warnings

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import wexla  # noqa: E402

out = sys.argv[1] if len(sys.argv) > 1 else "docs/absorption-296K.png"
fig, axes = plt.subplots(2, 1, figsize=(9, 6), sharex=True)
for ax, molecule, colour in zip(axes, ("H2O", "D2O"), ("tab:blue", "tab:red")):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", wexla.RunWarning)  # Q(296 K) needs J to about 20: noted below
        run = wexla.run(J=range(0, 8), molecule=molecule, limit=2500, dipole="charges", temperature=296,
                        keep_states=False)
    lines = run.transitions
    q = lines.attrs["partition"]
    ax.vlines(lines.wavenumber_cm1, 1e-27, lines.intensity_cm_per_molecule, color=colour, linewidth=0.8)
    ax.set_yscale("log")
    ax.set_ylim(1e-25, 3 * lines.intensity_cm_per_molecule.max())
    ax.set_ylabel("intensity, cm/molecule")
    ax.set_title(f"{molecule} at 296 K: {len(lines)} lines, J = 0-7, Q(T) = {q.q:.1f} from the run's levels",
                 fontsize=10)
    # The bands (upper and lower vibrational parents) that carry at least 1 %
    # of the strongest one's intensity, labelled at their median wavenumber.
    bands = lines.groupby(["v1_up", "v2_up", "v3_up", "v1_lo", "v2_lo", "v3_lo"]).agg(
        nu=("wavenumber_cm1", "median"), total=("intensity_cm_per_molecule", "sum"))
    for (u1, u2, u3, l1, l2, l3), band in bands[bands.total >= 0.01 * bands.total.max()].iterrows():
        ax.text(band.nu, 1.5 * lines.intensity_cm_per_molecule.max(), f"({u1}{u2}{u3})-({l1}{l2}{l3})",
                ha="center", fontsize=8)
axes[-1].set_xlabel("wavenumber, cm-1")
axes[-1].set_xlim(0, 2200)
fig.tight_layout()
fig.savefig(out, dpi=110)
print(out)

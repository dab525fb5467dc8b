// wexla._core: the compiled part of the Python module. A Session is one run of
// the full spectrum made from the words of the program's options
// (app3d/options.h: the same table, checks and defaults as wexla-3d), solved
// aside with the interpreter released (aside.h), its table handed over as
// columns (app3d/columns.h: the CSV's names and values) and its vectors as
// numpy arrays over the run's own memory. The Python layer
// (wexla/__init__.py) turns keywords into the words and the columns into a
// DataFrame or a structured array.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "angular/point_weights.h"
#include "app3d/columns.h"
#include "app3d/line_options.h"
#include "app3d/lines.h"
#include "app3d/options.h"
#include "common/fatal.h"
#include "common/machine_memory.h"
#include "common/option_table.h"
#include "common/version.h"
#include "lanczos/solver.h"
#include "linelist/partition.h"
#include "potential/bdata.h"
#include "problem/partition.h"
#include "problem/run.h"
#include "problem/transitions.h"
#include "python/aside.h"
#include "python/kept_states.h"
#include "python/python_surface.h"
#include "rovib/angular_blocks.h"
#include "rovib/isotopologues.h"
#include "rovib/well.h"

namespace py = pybind11;

namespace wexla::python {
namespace {

// How often the waiting thread wakes to hand over progress and to look for
// an interrupt: well within the second a user waits after Ctrl-C.
constexpr std::chrono::milliseconds kPoll{50};

constexpr std::string_view kCommandLine = "command line: ";
constexpr std::string_view kSeeHelp = " (see --help)";

// A Fatal as the Python exception that says the same: a refused option or
// run (the program's "command line: ..." line, status 2) as ValueError with
// the program's words, anything else as RuntimeError with its line.
[[noreturn]] void raise(const Fatal& f) {
  std::string_view line = f.line();
  if (line.substr(0, kCommandLine.size()) == kCommandLine) {
    line.remove_prefix(kCommandLine.size());
    if (line.size() >= kSeeHelp.size() && line.substr(line.size() - kSeeHelp.size()) == kSeeHelp) {
      line.remove_suffix(kSeeHelp.size());
    }
    throw py::value_error(std::string(line));
  }
  throw std::runtime_error(f.line());
}

const char* kind_name(ValueKind k) {
  switch (k) {
    case ValueKind::flag: return "flag";
    case ValueKind::integer: return "integer";
    case ValueKind::real: return "real";
    case ValueKind::path: return "path";
    case ValueKind::text: return "text";
  }
  return "";
}

const char* kind_name(app3d::ColumnKind k) {
  switch (k) {
    case app3d::ColumnKind::integer: return "integer";
    case app3d::ColumnKind::real: return "real";
    case app3d::ColumnKind::text: return "text";
    case app3d::ColumnKind::yes_no: return "yes_no";
  }
  return "";
}

const char* problem_kind(problem::Kind k) {
  switch (k) {
    case problem::Kind::half_grids: return "half_grids";
    case problem::Kind::full_grid: return "full_grid";
    case problem::Kind::rotational: return "rotational";
  }
  return "";
}

// Every option of the table: name, kind, range, section, help.
py::list option_table() {
  app3d::OptionReading reading;
  py::list out;
  for (const Option& o : app3d::option_table(reading)) {
    py::dict d;
    d["name"] = o.name();
    d["kind"] = kind_name(o.kind());
    d["value"] = o.value();
    d["lo"] = o.range().lo ? py::cast(*o.range().lo) : py::none();
    d["hi"] = o.range().hi ? py::cast(*o.range().hi) : py::none();
    d["lo_open"] = o.range().lo_open;
    d["section"] = o.section();
    d["help"] = with_range(o.help(), o.range());
    out.append(d);
  }
  return out;
}

// The run's settings when no option is given: the program's defaults.
py::dict defaults() {
  const app3d::Options o = app3d::parse_options({});
  py::dict d;
  d["molecule"] = o.molecule.name;
  d["limit_cm1"] = o.limit_cm1;
  d["bound_max_cm1"] = app3d::kBoundMaxCm1;
  d["max_steps"] = lanczos::Settings().max_steps;
  d["threads"] = app3d::thread_count(0);
  d["max_J"] = rovib::kMaxJ;
  std::vector<std::string> names;
  for (const rovib::Isotopologue& m : rovib::named_isotopologues()) names.push_back(m.name);
  d["molecules"] = names;
  d["max_meant_distance_bohr"] = rovib::kMaxMeantDistance;
  return d;
}

// A table as columns: (name, kind, values, empty) with the values an array
// (int64, float64 or bool) or a list of str, `empty` a bool array where a
// column may be empty (its integers -1 there, its reals NaN), else None. A
// real that is not finite is NaN, as the CSV leaves it empty. `n` rows.
py::list columns_of(const std::vector<app3d::Column>& columns, std::size_t n) {
  py::list out;
  for (const app3d::Column& c : columns) {
    py::object values;
    py::object empty = py::none();
    py::array_t<bool> mask(static_cast<py::ssize_t>(n));
    auto m = mask.mutable_unchecked<1>();
    for (std::size_t i = 0; i < n; ++i) m(static_cast<py::ssize_t>(i)) = false;
    switch (c.kind) {
      case app3d::ColumnKind::integer: {
        py::array_t<long long> a(static_cast<py::ssize_t>(n));
        auto v = a.mutable_unchecked<1>();
        for (std::size_t i = 0; i < n; ++i) {
          const app3d::Cell cell = c.cell(i);
          const auto* x = std::get_if<long long>(&cell);
          v(static_cast<py::ssize_t>(i)) = x ? *x : -1;
          m(static_cast<py::ssize_t>(i)) = x == nullptr;
        }
        values = a;
        break;
      }
      case app3d::ColumnKind::real: {
        py::array_t<double> a(static_cast<py::ssize_t>(n));
        auto v = a.mutable_unchecked<1>();
        for (std::size_t i = 0; i < n; ++i) {
          const app3d::Cell cell = c.cell(i);
          const auto* x = std::get_if<double>(&cell);
          v(static_cast<py::ssize_t>(i)) = x && std::isfinite(*x) ? *x : std::numeric_limits<double>::quiet_NaN();
          m(static_cast<py::ssize_t>(i)) = x == nullptr;
        }
        values = a;
        break;
      }
      case app3d::ColumnKind::text: {
        py::list a;
        for (std::size_t i = 0; i < n; ++i) a.append(app3d::csv_text(c.cell(i)));
        values = a;
        break;
      }
      case app3d::ColumnKind::yes_no: {
        py::array_t<bool> a(static_cast<py::ssize_t>(n));
        auto v = a.mutable_unchecked<1>();
        for (std::size_t i = 0; i < n; ++i) {
          const app3d::Cell cell = c.cell(i);
          const auto* x = std::get_if<bool>(&cell);
          v(static_cast<py::ssize_t>(i)) = x && *x;
        }
        values = a;
        break;
      }
    }
    if (c.may_be_empty) empty = mask;
    out.append(py::make_tuple(c.name, kind_name(c.kind), values, empty));
  }
  return out;
}

// The line list's options of the words (--dipole, --temperature, ... of the
// program's table), checked as the program checks them against the run's J
// and molecule, the table the module returns standing for the program's
// outputs; a Python callable (`dipole` not None) as the surface.
app3d::LineOptions line_options_of(const std::vector<std::string>& words, const app3d::Options& run,
                                   const py::object& dipole) {
  app3d::LineOptions lo;
  const std::vector<std::string_view> args(words.begin(), words.end());
  read_options(args, app3d::line_options(lo));
  if (!dipole.is_none()) lo.charges = true;  // replaced by the callable (line_request)
  lo.transitions_csv = "(the table of wexla.transitions)";
  app3d::check_line_options(lo, run.rotation_j, run.molecule);
  return lo;
}

problem::TransitionsRequest line_request(const app3d::LineOptions& lo, const py::object& dipole) {
  problem::TransitionsRequest r = *app3d::transitions_request(lo);
  if (!dipole.is_none()) r.surface = std::make_shared<PythonSurface>(dipole);
  return r;
}

// Q(T) and what the run can say of its convergence (linelist/partition.h).
py::dict partition_dict(const linelist::PartitionSum& q) {
  py::dict d;
  d["temperature"] = q.temperature;
  d["q"] = q.q;
  d["converged"] = q.converged();
  d["top_j"] = q.top_j;
  d["top_j_share"] = q.top_j_share;
  d["limit_share"] = q.limit_share;
  d["window_cm1"] = q.window;
  d["missing_J"] = q.missing;
  d["warning"] = q.warning();
  return d;
}

class Session;

// The lines of a run: its transitions with the run's table (kept alive by the
// session), as the columns of --transitions-csv in the files' order.
class Lines {
public:
  Lines(std::shared_ptr<const Session> session, const problem::Table& table, problem::Transitions transitions)
      : session_(std::move(session)), table_(table), transitions_(std::move(transitions)),
        ordered_(app3d::ordered_lines(table_, transitions_)) {}
  py::list columns() const {
    return columns_of(app3d::transition_columns(table_, transitions_, ordered_), ordered_.size());
  }
  py::dict info() const {
    py::dict d;
    d["surface"] = transitions_.surface;
    d["partition"] = transitions_.partition ? py::object(partition_dict(*transitions_.partition)) : py::none();
    d["warnings"] = transitions_.warnings;
    return d;
  }

private:
  std::shared_ptr<const Session> session_;
  const problem::Table& table_;
  problem::Transitions transitions_;
  std::vector<app3d::OrderedLine> ordered_;
};

class Session {
public:
  // `keep_states`: the levels' vectors and their blocks' bases kept for
  // states(), angular_points() and on_full_grid().
  // `line_words` (empty: none), the line list made by the run, with
  // `dipole` (a callable, or None for the words' surface).
  Session(const std::vector<std::string>& words, const std::vector<std::string>& line_words, bool keep_states,
          const py::object& dipole)
      : keep_states_(keep_states) {
    try {
      const std::vector<std::string_view> args(words.begin(), words.end());
      options_ = app3d::parse_options(args);
      words_ = words;
      if (!line_words.empty()) options_.lines = line_options_of(line_words, options_, dipole);
      problem::Request request = app3d::run_request(options_);
      if (request.transitions) request.transitions = line_request(options_.lines, dipole);
      run_ = std::make_unique<problem::Run>(std::move(request), memory_ceiling());
    } catch (const Fatal& f) {
      raise(f);
    }
    if (keep_states_) run_->deliver_to(kept_);
  }

  // The work, with the interpreter released. `progress(kind, text, J, parity,
  // step, converged_levels, seconds)` (or None) is called on this thread, as
  // are the interpreter's signal handlers, every kPoll at least: an exception
  // from either (KeyboardInterrupt after Ctrl-C) stops the run and is raised
  // once its threads have ended.
  void solve(const py::object& progress) {
    if (solved_) throw std::logic_error("this run is solved already");
    solved_ = true;
    aside([this](problem::Observer& o) { run_->solve(o); }, progress);
  }

  // The lines the run made (a line list asked with the run), or None.
  py::object lines(const std::shared_ptr<const Session>& self) const {
    table();
    if (!run_->transitions()) return py::none();
    return py::cast(Lines(self, run_->table(), *run_->transitions()));
  }

  // The line list of the kept states, made now: the line options' words and
  // `dipole` as at the run (line_options_of), the blocks handed in the
  // problem's order to a transitions stage (problem/transitions.h) on a thread
  // of its own, the interpreter released; Ctrl-C or an exception of
  // `progress` stops it between two blocks.
  Lines lines_after(const std::shared_ptr<const Session>& self, const std::vector<std::string>& words,
                    const py::object& dipole, const py::object& progress) {
    const problem::Table& t = table();
    const KeptStates& kept = states_kept();
    std::optional<problem::TransitionsRequest> request;
    try {
      request = line_request(line_options_of(words, options_, dipole), dipole);
    } catch (const Fatal& f) {
      raise(f);
    }
    problem::Problem& p = run_->problem();
    std::optional<problem::Transitions> made;
    aside(
        [&](problem::Observer& o) {
          o.stage("the dipole on the grid");
          problem::TransitionsStage stage(p, *request, run_->request().threads);
          o.stage("the lines of each block");
          for (int b = 0; b < static_cast<int>(p.blocks().size()); ++b) {
            if (o.stop()->load(std::memory_order_relaxed)) throw lanczos::Stopped{};
            std::vector<problem::LevelRow> rows;
            for (const problem::LevelRow& r : t.rows)
              if (r.block == b) rows.push_back(r);
            std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.column < y.column; });
            const problem::FinishedBlock block{
                b, &p.blocks()[static_cast<std::size_t>(b)], kept.levels(b), rows, kept.basis_of(b), nullptr};
            stage.on_block(block);
            o.step(block.block->key, b + 1, static_cast<int>(rows.size()));
          }
          made = stage.finish(t);
        },
        progress);
    return Lines(self, t, std::move(*made));
  }

  // Q(T) of the run's levels at the temperatures of `text` (the program's
  // --partition T1,T2,...: read and checked with the run's own options),
  // by problem::partition_of, the one mapping of a table to Q.
  py::list partition(const std::string& text) const {
    const problem::Table& t = table();
    app3d::Options o;
    try {
      std::vector<std::string_view> args(words_.begin(), words_.end());
      args.push_back("--partition");
      args.push_back(text);
      o = app3d::parse_options(args);
    } catch (const Fatal& f) {
      raise(f);
    }
    py::list out;
    for (const double temperature : o.temperatures) out.append(partition_dict(problem::partition_of(t, temperature)));
    return out;
  }

  // The table as columns (columns_of).
  py::list columns() const { return columns_of(app3d::level_columns(table()), table().rows.size()); }

  // What the run was and said: the molecule, the J, the grid, the limit, the
  // lowest level, the blocks' runs, completeness, warnings.
  py::dict info() const {
    const problem::Table& t = table();
    py::dict d;
    d["molecule"] = t.molecule().name;
    d["masses_amu"] = py::make_tuple(t.molecule().m1, t.molecule().m2, t.molecule().m3);
    d["kind"] = problem_kind(t.kind);
    d["J"] = t.js();
    d["limit_cm1"] = t.limit_cm1;
    d["lowest_cm1"] = t.lowest_cm1;
    const rovib::BasisParameters& b = t.basis();
    py::dict g;
    g["nr"] = b.nr;
    g["nr2"] = t.nr2();
    g["nr_primitive"] = b.nr_primitive;
    g["r_min"] = b.r_min;
    g["r_max"] = b.r_max;
    g["nx"] = b.nx;
    g["ceiling"] = b.ceiling;
    d["grid"] = g;
    d["grid_notes"] = t.grid_notes;
    py::list runs;
    for (const problem::BlockRun& r : t.runs) {
      py::dict x;
      x["block"] = problem::block_text(r.block.key);
      x["J"] = r.block.key.j;
      x["parity"] = r.block.key.parity > 0 ? "+" : "-";
      x["listed"] = r.block.listed;
      x["dim"] = r.block.dim;
      x["seed"] = r.block.seed;
      x["steps"] = r.steps;
      x["matvecs"] = r.matvecs;
      x["converged"] = r.converged;
      x["levels"] = r.levels;
      runs.append(x);
    }
    d["runs"] = runs;
    d["memory_estimate_bytes"] = t.memory_estimate_bytes;
    d["complete"] = t.complete;
    d["warnings"] = t.warnings;
    d["threads"] = run_->request().threads;
    return d;
  }

  // The levels' vectors and the grid as arrays over the kept memory (kept
  // while an array lives by `owner`, a capsule holding the session): each
  // level's vector in its block's layout, read-only.
  py::dict states(const std::shared_ptr<Session>& self) {
    const problem::Table& t = table();
    const KeptStates& kept = states_kept();
    problem::Problem& p = run_->problem();
    auto* held = new std::shared_ptr<Session>(self);
    const py::capsule owner(held, [](void* h) { delete static_cast<std::shared_ptr<Session>*>(h); });
    const auto view = [&owner](std::span<const double> v, std::vector<py::ssize_t> shape) {
      py::array_t<double> a(shape, v.data(), owner);
      a.attr("setflags")(py::arg("write") = false);
      return a;
    };
    const auto vector = [&](std::span<const double> v) { return view(v, {static_cast<py::ssize_t>(v.size())}); };
    py::dict d;
    d["kind"] = problem_kind(t.kind);
    py::dict grid;
    py::list vectors;
    if (t.kind == problem::Kind::half_grids) {
      const rovib::Basis& b = p.half_basis();
      grid["r"] = vector(b.r());
      grid["r_weights"] = vector(b.r_weights());
      grid["x"] = vector(b.x());
      grid["x_weights"] = vector(b.x_weights());
      for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2}) {
        std::vector<long long> ij;
        for (int i = 0; i < b.nr(); ++i) {
          for (int j = 0; j < (block == rovib::Block::a1 ? i + 1 : i); ++j) {
            ij.push_back(i);
            ij.push_back(j);
          }
        }
        py::array_t<long long> pairs({static_cast<py::ssize_t>(ij.size() / 2), py::ssize_t{2}});
        std::copy(ij.begin(), ij.end(), pairs.mutable_data());
        grid[(std::string("pairs_") + rovib::block_name(block)).c_str()] = pairs;
      }
      for (std::size_t n = 0; n < kept.rows(); ++n) {
        const rovib::Block block = *p.blocks()[static_cast<std::size_t>(kept.block_of(n))].key.exchange;
        vectors.append(view(kept.vector(n), {b.pairs(block), b.nx()}));
      }
    } else if (kept.rows() > 0) {
      const rovib::RotationalBasis& b0 = *kept.basis(kept.block_of(0));
      const rovib::RadauGrids& radial = p.radial_grids();
      grid["r1"] = vector(b0.r1());
      grid["r2"] = vector(b0.r2());
      grid["r1_weights"] = vector(radial.r1.weights);
      grid["r2_weights"] = vector(radial.r2.weights);
      if (t.kind == problem::Kind::full_grid) {
        grid["x"] = vector(b0.angular().x(0));
        grid["x_weights"] = angular_weights(0)[py::int_(0)];
      }
      for (std::size_t n = 0; n < kept.rows(); ++n) {
        const rovib::RotationalBasis& b = *kept.basis(kept.block_of(n));
        std::vector<py::ssize_t> shape = {b.nr1(), b.nr2(), b.n()};
        if (t.kind == problem::Kind::rotational) shape.insert(shape.begin(), b.blocks());
        vectors.append(view(kept.vector(n), shape));
      }
    }
    d["grid"] = grid;
    d["vectors"] = vectors;
    return d;
  }

  // The angular points of each projection k = kmin .. J of level n's block
  // (full grid and rotational kinds), one row per k.
  py::array_t<double> angular_points(std::size_t n) const {
    const KeptStates& kept = states_kept();
    level_row(n);
    const rovib::RotationalBasis& b = *kept.basis(kept.block_of(n));
    py::array_t<double> a({static_cast<py::ssize_t>(b.blocks()), static_cast<py::ssize_t>(b.n())});
    double* out = a.mutable_data();
    for (int k = b.kmin(); k < b.kmin() + b.blocks(); ++k) {
      for (const double x : b.angular().x(k)) *out++ = x;
    }
    return a;
  }

  // The quadrature weights of those points (angular/point_weights.h: a
  // point function's value at its point is 1/sqrt(w); for k = 0 the
  // Gauss-Legendre weights, summing to 2), one row per k.
  py::array_t<double> angular_weights(std::size_t n) const {
    const KeptStates& kept = states_kept();
    level_row(n);
    const rovib::RotationalBasis& b = *kept.basis(kept.block_of(n));
    py::array_t<double> a({static_cast<py::ssize_t>(b.blocks()), static_cast<py::ssize_t>(b.n())});
    for (int k = b.kmin(); k < b.kmin() + b.blocks(); ++k) {
      point_weights(k, b.angular().x(k),
                    std::span<double>(a.mutable_data() + static_cast<std::size_t>(k - b.kmin()) * b.n(),
                                      static_cast<std::size_t>(b.n())));
    }
    return a;
  }

  // Level n's vector on the full product grid R1 x R2 x x of each projection
  // (a copy): shape (nr, nr2, nx) at J = 0, (projections, nr, nr2, nx) in a
  // rotational run.
  py::array_t<double> on_full_grid(std::size_t n) {
    const KeptStates& kept = states_kept();
    level_row(n);
    problem::Problem& p = run_->problem();
    const int b = kept.block_of(n);
    const ProductGridShape g = p.product_grid();
    std::vector<py::ssize_t> shape = {g.n1, g.n2, g.nx};
    if (p.rotational()) shape.insert(shape.begin(), p.blocks()[static_cast<std::size_t>(b)].projections());
    py::array_t<double> a(shape);
    p.to_full_grid(b, kept.vector(n), std::span<double>(a.mutable_data(), static_cast<std::size_t>(a.size())));
    return a;
  }

  bool keeps_states() const { return keep_states_; }

  // What the run told on its way.
  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::vector<std::string>& notes() const { return notes_; }

private:
  // `work` on a thread of its own with the interpreter released: its events
  // handed to `progress` (or None) and the interpreter's signal handlers run
  // on this thread every kPoll at least; an exception from either
  // (KeyboardInterrupt after Ctrl-C) stops the work and is raised once its
  // threads have ended.
  void aside(std::function<void(problem::Observer&)> work, const py::object& progress) {
    Aside worker(std::move(work));
    std::exception_ptr python_error;
    for (;;) {
      Aside::Batch batch;
      {
        const py::gil_scoped_release released;
        batch = worker.wait(kPoll);
      }
      if (!python_error) {
        try {
          for (const Event& e : batch.events) take(e, progress);
          if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        } catch (const py::error_already_set&) {
          python_error = std::current_exception();
          worker.request_stop();
        }
      }
      if (batch.finished) break;
    }
    try {
      const py::gil_scoped_release released;
      worker.join();
    } catch (const lanczos::Stopped&) {
      if (!python_error) throw;
    } catch (const Fatal& f) {
      if (!python_error) raise(f);
    } catch (const py::error_already_set&) {
      if (!python_error) throw;
    }
    if (python_error) std::rethrow_exception(python_error);
  }

  const problem::Table& table() const {
    if (!solved_) throw std::logic_error("the run is not solved");
    return run_->table();
  }
  const KeptStates& states_kept() const {
    table();
    if (!keep_states_) throw std::logic_error("the run kept no states (wexla.run(..., keep_states=True) keeps them)");
    return kept_;
  }
  // Row n of the table, or IndexError.
  void level_row(std::size_t n) const {
    if (n >= table().rows.size()) {
      throw py::index_error("level " + std::to_string(n) + " beyond the run's " + std::to_string(table().rows.size()));
    }
  }

  // An event of the run for `progress` (None: stages and steps are dropped);
  // warnings and notes are also kept for the Python layer.
  void take(const Event& e, const py::object& progress) {
    if (e.kind == Event::Kind::warning) warnings_.push_back(e.text);
    if (e.kind == Event::Kind::note) notes_.push_back(e.text);
    if (progress.is_none()) return;
    static const char* const kinds[] = {"stage", "step", "warning", "note"};
    progress(kinds[static_cast<int>(e.kind)], e.text, e.j, e.parity > 0 ? "+" : "-", e.step, e.converged_levels,
             e.seconds);
  }

  app3d::Options options_;
  std::vector<std::string> words_;  // of options_
  bool keep_states_;
  KeptStates kept_;
  std::unique_ptr<problem::Run> run_;
  bool solved_ = false;
  std::vector<std::string> warnings_, notes_;
};

}  // namespace
}  // namespace wexla::python

PYBIND11_MODULE(_core, m) {
  using wexla::python::Session;
  m.doc() = "The compiled part of wexla: a run of the full spectrum from the words of the program's options.";
  // The grid builders read the shared constants record, completed once for
  // the process.
  wexla::complete_bdata();
  m.attr("__version__") = std::string(wexla::kVersion);
  m.def("option_table", &wexla::python::option_table, "Every option of the program's table.");
  m.def("defaults", &wexla::python::defaults, "The run's settings when no option is given.");
  py::class_<wexla::python::Lines>(m, "Lines")
      .def("columns", &wexla::python::Lines::columns)
      .def("info", &wexla::python::Lines::info);
  py::class_<Session, std::shared_ptr<Session>>(m, "Session")
      .def(py::init<const std::vector<std::string>&, const std::vector<std::string>&, bool, const py::object&>(),
           py::arg("words"), py::arg("line_words"), py::arg("keep_states"), py::arg("dipole"))
      .def("solve", &Session::solve, py::arg("progress") = py::none())
      .def("columns", &Session::columns)
      .def("info", &Session::info)
      .def("states", [](const std::shared_ptr<Session>& self) { return self->states(self); })
      .def("angular_points", &Session::angular_points, py::arg("n"))
      .def("angular_weights", &Session::angular_weights, py::arg("n"))
      .def("on_full_grid", &Session::on_full_grid, py::arg("n"))
      .def("lines", [](const std::shared_ptr<Session>& self) { return self->lines(self); })
      .def(
          "lines_after",
          [](const std::shared_ptr<Session>& self, const std::vector<std::string>& words, const py::object& dipole,
             const py::object& progress) { return self->lines_after(self, words, dipole, progress); },
          py::arg("words"), py::arg("dipole"), py::arg("progress") = py::none())
      .def("partition", &Session::partition, py::arg("temperatures"))
      .def_property_readonly("keeps_states", &Session::keeps_states)
      .def_property_readonly("warnings", &Session::warnings)
      .def_property_readonly("notes", &Session::notes);
}

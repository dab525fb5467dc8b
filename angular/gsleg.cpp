#include "angular/gsleg.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "angular/legendre.h"
#include "common/col_major.h"
#include "common/fatal.h"
#include "dvr/tql.h"

namespace wexla {
namespace {

// Persistent work storage, leading dimension kLegm: the eigenvectors of the
// position matrix (column j for the j-th eigenvalue) and the function table
// W(a, j) = (-1)^m Pbar_{m+a-1}^m at the j-th eigenvalue.
std::array<double, kLegm * kLegm> eigenvectors;
std::array<double, kLegm * kLegm> functions;

}  // namespace

void gsleg(int md, int& n, std::span<double> x, std::span<double> t, int m, std::span<double> u) {
  if (n > kLegm) stop(" legm too small");
  if (n < 1) {
    n = 0;
    return;
  }
  assert(m >= 0);
  assert(x.size() >= static_cast<std::size_t>(n));

  const int nb = n;
  const ColMajorView e(std::span<double>(eigenvectors), kLegm);
  const ColMajorView w(std::span<double>(functions), kLegm);

  // Matrix of x in the function basis: lower triangle only, zero diagonal.
  for (int b = 1; b <= nb; ++b)
    for (int a = 1; a <= nb; ++a) e(a, b) = 0.0;
  const double dm = m;
  for (int i = 1; i <= nb - 1; ++i) {
    const double di = i;
    e(i + 1, i) = std::sqrt(di * (2.0 * dm + di) / ((2.0 * dm + 2.0 * di - 1.0) * (2.0 * dm + 2.0 * di + 1.0)));
  }

  std::array<double, kLegm> d{};
  std::array<double, kLegm> work{};
  tql(kLegm, nb, e.data(), d, work);

  std::array<double, kLegm + 1> p{};
  for (int j = 1; j <= nb; ++j) {
    sylm(kLegm, nb, m, d[j - 1], p);
    for (int a = 1; a <= nb; ++a) w(a, j) = p[a - 1];
  }

  // Accept the points inside (-1, 1) and make each point function positive at
  // its point: the first coefficient takes the sign of the lowest function there.
  std::array<int, kLegm> column{};  // eigenvalue position of each accepted point
  int count = 0;
  for (int j = 1; j <= nb; ++j) {
    const double dj = d[j - 1];
    if (-1.0 < dj && dj < 1.0) {
      ++count;
      x[count - 1] = dj;
      column[count - 1] = j;
      if (e(1, j) / w(1, j) < 0.0)
        for (int a = 1; a <= nb; ++a) e(a, j) = -e(a, j);
    }
  }
  if (count > md) stop(" md too small");

  const ColMajorView tv(t, md);
  for (int i = 1; i <= count; ++i) {
    const int ji = column[i - 1];
    for (int k = 1; k <= i; ++k) {
      const int jk = column[k - 1];
      double s = 0.0;
      for (int a = 1; a <= nb; ++a) {
        const double eigen = (dm + a - 1.0) * (dm + a);  // l (l + 1), l = m + a - 1
        s = s + eigen * e(a, ji) * e(a, jk);
      }
      tv(i, k) = s;
      tv(k, i) = s;
    }
  }

  const ColMajorView uv(u, md);
  for (int j = 1; j <= count; ++j)
    for (int a = 1; a <= count; ++a) uv(a, j) = e(a, column[j - 1]);

  n = count;
}

}  // namespace wexla

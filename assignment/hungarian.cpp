#include "assignment/hungarian.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace wexla::assignment {
namespace {

// rows <= cols: cost(i, j) for 0-based i < rows, j < cols.
template <class Cost>
std::vector<int> assign_rows(int rows, int cols, const Cost& cost) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // 1-based rows and columns; column 0 is the search's virtual start, holding
  // the row that enters.
  std::vector<double> u(rows + 1, 0.0), v(cols + 1, 0.0), reach(cols + 1);
  std::vector<int> holder(cols + 1, 0), from(cols + 1, 0);
  std::vector<char> done(cols + 1);
  for (int row = 1; row <= rows; ++row) {
    holder[0] = row;
    int column = 0;
    std::fill(reach.begin(), reach.end(), kInf);
    std::fill(done.begin(), done.end(), 0);
    do {
      done[column] = 1;
      const int i = holder[column];
      double delta = kInf;
      int next = -1;
      for (int j = 1; j <= cols; ++j) {
        if (done[j]) continue;
        const double reduced = cost(i - 1, j - 1) - u[i] - v[j];
        if (reduced < reach[j]) {
          reach[j] = reduced;
          from[j] = column;
        }
        // The cheapest column next; at equal cost a free one, then the lower index.
        if (next < 0 || reach[j] < delta || (reach[j] == delta && holder[j] == 0 && holder[next] != 0)) {
          delta = reach[j];
          next = j;
        }
      }
      for (int j = 0; j <= cols; ++j) {
        if (done[j]) {
          u[holder[j]] = u[holder[j]] + delta;
          v[j] = v[j] - delta;
        } else {
          reach[j] = reach[j] - delta;
        }
      }
      column = next;
    } while (holder[column] != 0);
    // The columns of the path change hands, back to the start.
    while (column != 0) {
      const int previous = from[column];
      holder[column] = holder[previous];
      column = previous;
    }
  }
  std::vector<int> result(rows, -1);
  for (int j = 1; j <= cols; ++j) {
    if (holder[j] != 0) result[holder[j] - 1] = j - 1;
  }
  return result;
}

}  // namespace

std::vector<int> max_weight_assignment(std::span<const double> w, int rows, int cols) {
  assert(rows >= 0 && cols >= 0 && w.size() == static_cast<std::size_t>(rows) * cols);
  if (rows == 0) return {};
  if (cols == 0) return std::vector<int>(rows, -1);
  if (rows <= cols) {
    return assign_rows(rows, cols, [&](int i, int j) { return -w[static_cast<std::size_t>(j) * rows + i]; });
  }
  // More rows than columns: give each column a row.
  const std::vector<int> row_of =
      assign_rows(cols, rows, [&](int j, int i) { return -w[static_cast<std::size_t>(j) * rows + i]; });
  std::vector<int> result(rows, -1);
  for (int j = 0; j < cols; ++j) result[row_of[j]] = j;
  return result;
}

}  // namespace wexla::assignment

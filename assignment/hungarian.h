#pragma once
// The assignment of largest total weight: rows to distinct columns of a
// rows x cols weight matrix w, maximising sum_i w(i, col(i)).
//
// Method: the Hungarian method in its shortest-augmenting-path form, on the
// costs -w. Row and column potentials u, v keep every reduced cost
// -w(i, j) - u(i) - v(j) >= 0 and zero on the assigned pairs; the rows enter
// in ascending order, each by the cheapest path of reduced costs from the new
// row to a free column (a Dijkstra search over the columns), along which the
// columns change hands. The optimum of the rows entered so far is kept at each
// stage, so the result is an optimum of the whole matrix.
//
// Ties: a column's path is replaced only by a strictly cheaper one, and the
// next column of the search is the cheapest, a free one before an assigned one
// at equal cost, then the lower index. So a row takes the lowest-indexed of its
// best columns, and on equal totals an earlier row keeps what it took (equal
// rows take the columns in ascending order). The result is a function of the
// matrix alone: the same input gives the same assignment.
//
// rows > cols: the columns are assigned to rows the same way (the transposed
// problem); rows - cols rows stay unassigned.
//
// Input: w column-major, w(i, j) at i + rows j (0-based), finite. Output: one
// column per row, -1 for a row without one. Cost: O(rows^2 cols) for
// rows <= cols (O(cols^2 rows) otherwise); storage O(rows + cols) besides the
// result.
#include <span>
#include <vector>

namespace wexla::assignment {

std::vector<int> max_weight_assignment(std::span<const double> w, int rows, int cols);

}  // namespace wexla::assignment

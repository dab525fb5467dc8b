#include "rovib/chebyshev_filter.h"

#include <cassert>

namespace wexla::rovib {

ChebyshevFilter::ChebyshevFilter(lanczos::BlockOperator& h, int degree, double a, double b)
    : h_(h), degree_(degree), a_(a), b_(b), c_((a + b) / 2.0), s_(2.0 / (b - a)),
      w0_(static_cast<std::size_t>(h.dim())), w1_(w0_.size()), hw_(w0_.size()) {
  assert(degree >= 1 && a < b);
  const std::vector<std::size_t> starts = h.piece_starts();
  if (!starts.empty() && !w0_.empty()) layout_ = parallel::ChunkPieces(w0_.size(), starts);
}

double ChebyshevFilter::value(double x) const {
  // The recurrence of apply on the 1 x 1 operator x and the vector (1).
  double older = 1.0, current = (x * 1.0 - c_ * 1.0) * s_;
  for (int j = 1; j < degree_; ++j) {
    const double next = 2.0 * ((x * current - c_ * current) * s_) - older;
    older = current;
    current = next;
  }
  return degree_ % 2 == 0 ? -current : current;
}

double ChebyshevFilter::slope_at_a() const { return static_cast<double>(degree_) * degree_ * s_; }

double ChebyshevFilter::flops() const { return degree_ * (h_.flops() + 4.0 * h_.dim()); }

void ChebyshevFilter::apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) {
  assert(in.size() == w0_.size() && out.size() == w0_.size());
  const std::size_t n = in.size();
  const double c = c_, s = s_;
  const double sign = degree_ % 2 == 0 ? -1.0 : 1.0;
  // w_1 = (H in - c in) s; with d = 1 straight into out.
  h_.apply(in, hw_, team);
  double* first = degree_ == 1 ? out.data() : w1_.data();
  const double first_sign = degree_ == 1 ? sign : 1.0;
  parallel::for_chunks(
      team, n,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) first[i] = first_sign * ((hw_[i] - c * in[i]) * s);
      },
      layout_);
  if (degree_ == 1) return;
  // w_{j+1} = 2 (H w_j - c w_j) s - w_{j-1}, element by element over w_{j-1}
  // (into w0_ while w_{j-1} is the input), the last into out.
  const double* older = in.data();
  double* older_work = nullptr;  // older's buffer when it is not the input
  double* current = w1_.data();
  for (int j = 1; j < degree_; ++j) {
    h_.apply(std::span<const double>(current, n), hw_, team);
    const bool last = j + 1 == degree_;
    double* to = last ? out.data() : (older_work != nullptr ? older_work : w0_.data());
    const double scale = last ? sign : 1.0;
    const double* w = current;
    const double* u = older;
    parallel::for_chunks(
        team, n,
        [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) to[i] = scale * (2.0 * ((hw_[i] - c * w[i]) * s) - u[i]);
        },
        layout_);
    older = current;
    older_work = current;
    current = to;
  }
}

}  // namespace wexla::rovib

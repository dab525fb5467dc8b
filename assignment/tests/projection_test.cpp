// Labels from weights: the assignment per block and each reason of an
// uncertain label, on small weight tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assignment/projection.h"

namespace wexla::assignment {
namespace {

// One row of the table. w[l][p] is the weight of level l on product p, and labels and reasons also
// run by level. An empty reason string stands for a label that must come out certain.
struct Case {
  const char* name;
  std::vector<std::vector<double>> w;  // by level
  std::vector<Product> products;
  std::vector<Quanta> labels;
  std::vector<std::string> reasons;
};

// The defaults let a case spell out just what departs from a fully populated product with room for
// one level, such as the population 0.4 that brings the stretch reason.
Product product(Quanta q, double population = 1.0, int capacity = 1) { return {q, 0.0, population, capacity}; }

// The numbers bracket the limits from both sides. A second weight of 0.29 beside 0.59 (ratio 0.49)
// is mixed while 0.27 beside 0.70 (0.39) is not, and a first weight of 0.55 passes where 0.45 is
// marked. In the resolved case a and c total 0.60 + 0.35 = 0.95, against 0.30 + 0.50 = 0.80 for b
// and a, so the second level gives up its largest weight.
TEST(LabelByWeights, AssignsAndMarksAsStated) {
  const Quanta a{0, 0, 0}, b{0, 1, 0}, c{1, 0, 0}, d{0, 2, 0};
  // clang-format off
  const std::vector<Case> cases = {
      {"clear labels",
       {{0.98, 0.01, 0.0}, {0.02, 0.95, 0.01}, {0.0, 0.02, 0.97}},
       {product(a), product(b), product(c)}, {a, b, c}, {"", "", ""}},
      {"a mixed pair, both members marked",
       {{0.59, 0.29}, {0.28, 0.64}},
       {product(a), product(b)}, {a, b}, {"mixed", "mixed"}},
      {"mixed on one side only: its partner is marked too",
       {{0.55, 0.30, 0.0}, {0.10, 0.80, 0.0}, {0.0, 0.05, 0.9}},
       {product(a), product(b), product(c)}, {a, b, c}, {"mixed", "mixed", ""}},
      {"a second weight below the ratio",
       {{0.70, 0.27}, {0.25, 0.72}},
       {product(a), product(b)}, {a, b}, {"", ""}},
      {"a small first weight",
       {{0.45, 0.10, 0.05}, {0.05, 0.9, 0.0}},
       {product(a), product(b), product(c)}, {a, b}, {"weight", ""}},
      {"two levels claim one product: resolved for the one holding less",
       {{0.60, 0.30, 0.0}, {0.50, 0.10, 0.35}},
       {product(a), product(b), product(c)}, {a, c}, {"mixed", "weight mixed resolved"}},
      {"the label's stretch state outside its polyad",
       {{0.9, 0.0}, {0.0, 0.9}},
       {product(a), product(b, 0.4)}, {a, b}, {"", "stretch"}},
      {"more levels than products: the last has its largest",
       {{0.9, 0.05}, {0.05, 0.9}, {0.2, 0.05}},
       {product(a), product(b)}, {a, b, a}, {"", "", "weight leftover"}},
      {"room for two: the partner is the holder with more of the mixed level's label",
       {{0.55, 0.30}, {0.02, 0.9}, {0.1, 0.8}},
       {product(a, 1.0, 2), product(b, 1.0, 2)}, {a, b, b}, {"mixed", "", "mixed"}},
      {"a product twice when its capacity is 2",
       {{0.9, 0.05}, {0.8, 0.1}, {0.1, 0.85}},
       {product(a, 1.0, 2), product(d)}, {a, a, d}, {"", "", ""}},
  };
  // clang-format on
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const int levels = static_cast<int>(test.w.size()), np = static_cast<int>(test.products.size());
    // The cases are written level by level, but the flat array runs over levels fastest. With 3
    // levels, w[1][2] goes to index 2 * 3 + 1 = 7.
    std::vector<double> w(static_cast<std::size_t>(levels) * np);
    for (int l = 0; l < levels; ++l)
      for (int p = 0; p < np; ++p) w[static_cast<std::size_t>(p) * levels + l] = test.w[l][p];
    const std::vector<Label> labels = label_by_weights(w, levels, test.products);
    // A wrong count has to stop the test here, because the loop below indexes labels by level.
    ASSERT_EQ(labels.size(), test.labels.size());
    for (int l = 0; l < levels; ++l) {
      EXPECT_EQ(labels[l].quanta(), test.labels[l]) << "level " << l;
      EXPECT_EQ(reason_text(labels[l].reasons, " "), test.reasons[l]) << "level " << l;
      // The flag must agree with the reasons, so a label with no reason may not be reported as
      // uncertain.
      EXPECT_EQ(labels[l].uncertain(), !test.reasons[l].empty());
    }
  }
}

TEST(LabelByWeights, SecondLabelWeightsAndMissingWeight) {
  const Quanta a{0, 0, 0}, b{0, 1, 0}, c{1, 0, 0};
  const std::vector<Product> products = {product(a), product(b), product(c)};
  // One level: 0.6 on a, 0.25 on c, 0.1 on b.
  const std::vector<double> w = {0.6, 0.1, 0.25};
  const std::vector<Label> labels = label_by_weights(w, 1, products);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].quanta(), a);
  // The value is dereferenced next, so its absence must end the test.
  ASSERT_TRUE(labels[0].second.has_value());
  EXPECT_EQ(*labels[0].second, c);
  EXPECT_EQ(labels[0].weight, 0.6);
  EXPECT_EQ(labels[0].weight2, 0.25);
  // The remainder 1 - (0.6 + 0.1 + 0.25) carries rounding, hence a tolerance here and exact
  // comparison for the two weights above.
  EXPECT_NEAR(labels[0].missing, 0.05, 1e-15);
  // A single product: no second label.
  const std::vector<Label> alone = label_by_weights(std::vector<double>{0.9}, 1, std::vector<Product>{product(b)});
  EXPECT_FALSE(alone[0].second.has_value());
  EXPECT_EQ(alone[0].weight2, 0.0);
  // No product at all: left over.
  const std::vector<Label> none = label_by_weights({}, 2, {});
  // Without products there is still one label per level, and its reason is leftover alone, with no
  // weight bit added.
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].reasons, static_cast<unsigned>(kReasonLeftover));
}

TEST(ReasonText, NamesTheBitsInOrder) {
  EXPECT_EQ(reason_text(0, " "), "");
  EXPECT_EQ(reason_text(kReasonMixed | kReasonWeight, " "), "weight mixed");
  // The text follows a fixed order of the bits, whatever order the flags are combined in.
  EXPECT_EQ(reason_text(kReasonLeftover | kReasonStretch | kReasonResolved, ";"), "resolved;stretch;leftover");
}

}  // namespace
}  // namespace wexla::assignment

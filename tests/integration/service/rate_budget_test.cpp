// Budgets per key: a burst at once, then one more every so often; keys apart from each other.
#include <gtest/gtest.h>

#include <chrono>

#include "util/rate_budget.h"

namespace {

using quenta::service::RateBudget;
using quenta::service::ReportBudget;
using std::chrono::seconds;

TEST(RateBudgetTest, GivesTheBurstThenOneMorePerPeriod) {
  RateBudget budget(3, seconds(10));
  const auto start = RateBudget::Clock::time_point() + seconds(1000);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.Take("a", start)) << i;
  EXPECT_FALSE(budget.Take("a", start));
  EXPECT_EQ(budget.Wait("a", start), seconds(10));
  EXPECT_TRUE(budget.Take("b", start)) << "another key has its own budget";
  EXPECT_EQ(budget.Wait("a", start + seconds(4)), seconds(6)) << "the wait shrinks as time passes";
  EXPECT_TRUE(budget.Take("a", start + seconds(10)));
  EXPECT_FALSE(budget.Take("a", start + seconds(10)));
  // Never more than the burst, however long the key waited.
  const auto later = start + seconds(100000);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.Take("a", later)) << i;
  EXPECT_FALSE(budget.Take("a", later));
  // Spending past nothing makes the wait longer; forgetting starts the key anew.
  budget.Spend("a", later);
  EXPECT_EQ(budget.Wait("a", later), seconds(20));
  budget.Forget("a");
  EXPECT_EQ(budget.Wait("a", later), RateBudget::Clock::duration::zero());
}

TEST(RateBudgetTest, AReportNeedsTheAddressAndTheAccountAndSpendsNothingWhenRefused) {
  ReportBudget budget(2, 3, seconds(10));
  const auto now = RateBudget::Clock::time_point() + seconds(1000);
  EXPECT_TRUE(budget.Take("1.1.1.1", "ann", now));
  EXPECT_TRUE(budget.Take("1.1.1.1", "bob", now));
  EXPECT_FALSE(budget.Take("1.1.1.1", "cat", now)) << "the address has spent its burst";
  EXPECT_TRUE(budget.Take("2.2.2.2", "cat", now)) << "cat lost nothing to the refusal";
  EXPECT_TRUE(budget.Take("3.3.3.3", "ann", now));
  EXPECT_TRUE(budget.Take("4.4.4.4", "ann", now));
  EXPECT_FALSE(budget.Take("5.5.5.5", "ann", now)) << "the account has spent its burst";
  EXPECT_TRUE(budget.Take("5.5.5.5", "dan", now)) << "the address lost nothing to the refusal";
}

}  // namespace

// The README's benchmark table: a benchmark prints each of its headline figures as one line that
// scripts/bench-table collects, "table | measure | figure | against | ratio".
#pragma once

#include <string>

namespace bench {

/// Prints one row of the table: what is measured, its figure, what it is held against, and the ratio.
void tableRow(const std::string& measure, const std::string& figure, const std::string& against,
              const std::string& ratio);
/// A number with a unit and a fixed count of decimals, for table cells ("12.3 ms").
std::string cell(double value, const char* unit, int decimals = 1);

} // namespace bench

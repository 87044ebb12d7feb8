// The combination sweep: kernels (and graphs) that grow along several dimensions at once, in proportions drawn at
// random, each grown as far as the shader check lets it, measured in a child process each. What the sweep shows is
// the most any of them takes the driver: the budget must hold it to a few seconds and 256 MB.
#pragma once
#include <string>

namespace bench {

// Runs `count` combinations from `seed`, four at a time, and prints each and the most any took; every measurement
// goes to the CSV file as it is made. Each file measured is kept in `folder`.
int combinationSweep(int count, unsigned seed, const std::string& csvPath, const std::string& folder);

}  // namespace bench

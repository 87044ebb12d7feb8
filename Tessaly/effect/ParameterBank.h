// The effect's fixed bank of host parameters: index 0 is the effect's own input layer, then blocks of generic
// slots that kernel parameters are mapped onto. The id of every parameter equals its index.
#pragma once

namespace ParameterBank {

struct Block {
  int first;
  int end;  // one past the last slot
};

constexpr int kInputLayer = 0;
constexpr Block kLayers{1, 4};
constexpr Block kCheckboxes{4, 24};
constexpr Block kPopups{24, 34};
constexpr Block kSliders{34, 44};  // integer sliders
constexpr Block kFixedSliders{44, 94};
constexpr Block kPoints{94, 104};
constexpr Block kAngles{104, 114};
constexpr Block kColors{114, 124};
constexpr int kCount = 124;

}  // namespace ParameterBank

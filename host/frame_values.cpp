#include "frame_values.h"

bool parse_value_pattern(const std::string& name, value_pattern& out) {
    if (name == "constant") out = value_pattern::constant;
    else if (name == "ramp") out = value_pattern::ramp;
    else return false;
    return true;
}

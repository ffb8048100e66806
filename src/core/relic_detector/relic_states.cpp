#include "core/relic_detector/relic_states.h"

namespace tessera {

const char* relic_state_code(RelicState state) {
    switch (state) {
        case RelicState::LIGHT:
            return "Light";
        case RelicState::DARK_F:
            return "F";
        case RelicState::DARK_E:
            return "E";
        case RelicState::DARK_FE:
            return "FE";
        case RelicState::DARK_O:
            return "O";
        case RelicState::UNKNOWN:
            break;
    }
    return "Unknown";
}

std::string relic_state_name(RelicState state) {
    switch (state) {
        case RelicState::LIGHT:
            return "自由售出";
        case RelicState::DARK_F:
            return "已收藏";
        case RelicState::DARK_E:
            return "已装备";
        case RelicState::DARK_FE:
            return "已装备且收藏";
        case RelicState::DARK_O:
            return "官方遗物";
        case RelicState::UNKNOWN:
            break;
    }
    return "未知";
}

}  // namespace tessera

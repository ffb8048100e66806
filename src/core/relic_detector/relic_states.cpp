#include "core/relic_detector/relic_states.h"

#include <map>

namespace tessera {

std::string relic_state_name(const std::string& state) {
    static const std::map<std::string, std::string> names = {
        {RELIC_STATE_LIGHT, "自由售出"},  {RELIC_STATE_DARK_E, "已装备"},
        {RELIC_STATE_DARK_F, "已收藏"},   {RELIC_STATE_DARK_FE, "已装备且收藏"},
        {RELIC_STATE_DARK_O, "官方遗物"}, {RELIC_STATE_UNKNOWN, "未知"},
    };
    const auto it = names.find(state);
    return it == names.end() ? state : it->second;
}

}  // namespace tessera

#include "core/ocr_engine/affix_classification.h"

namespace tessera {

bool is_positive_affix(const std::string& cleaned_text, RelicMode mode, const AffixSigns* signs) {
    if (mode == RelicMode::NORMAL)
        return true;
    if (signs && signs->negative.count(cleaned_text))
        return false;
    if (signs && signs->positive.count(cleaned_text))
        return true;
    for (std::string_view keyword : DEEPNIGHT_NEGATIVE_KEYWORDS) {
        if (std::string_view(cleaned_text).substr(0, keyword.size()) == keyword)
            return false;
    }
    return true;
}

Json affix_to_json(const AffixRecord& affix) {
    Json j = Json::object();
    j["text"] = affix.text;
    j["cleaned_text"] = affix.cleaned_text;
    j["is_positive"] = affix.is_positive;
    j["is_unknown"] = affix.is_unknown;
    j["similarity"] = affix.similarity;
    return j;
}

AffixRecord affix_from_json(const Json& value) {
    AffixRecord affix;
    if (!value.is_object())
        return affix;
    auto text_field = [&](const char* key) -> std::string {
        auto it = value.find(key);
        return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto bool_field = [&](const char* key, bool fallback) {
        auto it = value.find(key);
        return it != value.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    affix.text = text_field("text");
    affix.cleaned_text = text_field("cleaned_text");
    if (affix.cleaned_text.empty())
        affix.cleaned_text = affix.text;
    if (affix.text.empty())
        affix.text = affix.cleaned_text;
    affix.is_positive = bool_field("is_positive", true);
    affix.is_unknown = bool_field("is_unknown", false);
    auto it = value.find("similarity");
    if (it != value.end() && it->is_number())
        affix.similarity = it->get<double>();
    return affix;
}

Json classification_to_json(const ClassificationResult& result) {
    Json j = Json::object();
    Json affixes = Json::array();
    for (const auto& a : result.affixes)
        affixes.push_back(affix_to_json(a));
    j["affixes"] = affixes;
    j["positive_count"] = result.positive_count;
    j["negative_count"] = result.negative_count;
    j["recognition_time"] = result.recognition_time;
    j["success"] = result.success;
    if (result.retry_count)
        j["retry_count"] = *result.retry_count;
    return j;
}

}  // namespace tessera

#include "core/unknown_affixes/vocabulary_share.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>

#include "core/ocr_engine/low_confidence.h"
#include "core/ocr_engine/user_vocabulary.h"
#include "core/ocr_engine/vocabulary.h"
#include "core/unknown_affixes/unknown_affix_store.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"

namespace tessera {

namespace {

std::string to_base64(const std::string& bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

// The PNG bytes of a base64 text.
Result<std::string> png_from_base64(const std::string& text) {
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<std::string>::fail("图片不是有效的base64");
    if (std::uintmax_t(decoded.decoded.size()) > UnknownAffixStore::MAX_IMAGE_BYTES)
        return Result<std::string>::fail("图片过大");
    const std::vector<uchar> bytes(decoded.decoded.begin(), decoded.decoded.end());
    if (cv::imdecode(bytes, cv::IMREAD_UNCHANGED).empty())
        return Result<std::string>::fail("图片无法解码");
    return Result<std::string>::ok(std::string(bytes.begin(), bytes.end()));
}

using ModeTexts = std::vector<std::pair<RelicMode, std::vector<std::string>>>;

// The texts of each mode's list, in the modes' order.
ModeTexts vocabulary_texts(const Json& vocabularies, VocabularyShareImport& result) {
    ModeTexts modes;
    if (!vocabularies.is_object()) {
        result.problems.push_back("\"user_vocabulary\" 不是对象，已跳过");
        return modes;
    }
    for (const RelicMode mode : USER_VOCABULARY_MODES) {
        const auto list = vocabularies.find(relic_mode_key(mode));
        if (list == vocabularies.end())
            continue;
        if (!list->is_array()) {
            result.problems.push_back(std::string("用户词条库 ") + relic_mode_key(mode) +
                                      " 不是数组，已跳过");
            continue;
        }
        std::vector<std::string> texts;
        for (const Json& entry : *list) {
            if (entry.is_string())
                texts.push_back(entry.get<std::string>());
            else
                result.problems.push_back(std::string("用户词条库 ") + relic_mode_key(mode) +
                                          " 中有非文本项，已跳过");
        }
        modes.emplace_back(mode, std::move(texts));
    }
    return modes;
}

// Fails when a mode's file cannot take its texts. A file that cannot be read
// is no reason to refuse the rest: its mode is skipped when it is written.
Result<void> check_vocabulary_room(const ModeTexts& modes) {
    for (const auto& [mode, texts] : modes) {
        const Result<UserVocabularyAdd> plan = plan_user_vocabulary_entries(mode, texts);
        if (plan && !plan->added.empty() && plan->file_bytes > MAX_USER_VOCABULARY_BYTES)
            return Result<void>::fail("未导入任何内容: " +
                                      user_vocabulary_size_error(mode, plan->file_bytes));
    }
    return Result<void>::ok();
}

void import_vocabularies(const ModeTexts& modes, VocabularyShareImport& result) {
    for (const auto& [mode, texts] : modes) {
        const Result<UserVocabularyAdd> add = add_user_vocabulary_entries(mode, texts);
        if (!add) {
            result.problems.push_back(std::string("无法写入用户词条库 ") + relic_mode_key(mode) +
                                      ": " + add.error());
            continue;
        }
        result.entries_added += int(add->added.size());
        result.entries_present += int(add->present.size());
        for (const auto& problem : add->problems)
            result.problems.push_back(std::string("用户词条库 ") + relic_mode_key(mode) + ": " +
                                      problem);
    }
}

// Judges imported lines as the reader judged its own before recording them:
// by the mode's vocabulary, the shipped entries with the player's.
class AffixTextCheck {
  public:
    bool operator()(const UnknownAffix& affix) {
        auto it = vocabularies_.find(affix.mode);
        if (it == vocabularies_.end())
            it = vocabularies_.emplace(affix.mode, _vocabulary(affix.mode)).first;
        return is_affix_text(affix.text, it->second.get());
    }

  private:
    static std::unique_ptr<EntryCorrector> _vocabulary(RelicMode mode) {
        VocabularyLoader loader(get_resource_path(CORRECTION_CONFIG.data_dir), mode);
        if (!loader.ok())
            return nullptr;  // judged without the vocabulary's lengths, as the reader would
        std::vector<std::string> entries = loader.entries();
        const std::vector<std::string> user = read_user_vocabulary(mode, entries).entries;
        entries.insert(entries.end(), user.begin(), user.end());
        return std::make_unique<EntryCorrector>(std::move(entries),
                                                CORRECTION_CONFIG.similarity_threshold);
    }

    std::map<RelicMode, std::unique_ptr<EntryCorrector>> vocabularies_;
};

void import_unknown(const Json& records, UnknownAffixStore& store, VocabularyShareImport& result) {
    if (!records.is_array()) {
        result.problems.push_back("\"unknown_affixes\" 不是数组，已跳过");
        return;
    }
    AffixTextCheck is_affix;
    int number = 0;
    for (const Json& record : records) {
        const std::string where = "未知词条第" + std::to_string(++number) + "项";
        const std::optional<UnknownAffix> affix = unknown_affix_from_json(record);
        if (!affix) {
            result.problems.push_back(where + "格式不对，已跳过");
            continue;
        }
        if (const Result<void> fits = UnknownAffixStore::check_record_size(*affix); !fits) {
            result.problems.push_back(where + fits.error() + "，已跳过");
            continue;
        }
        // The list is of affix lines only; a run never records other text.
        if (!is_affix(*affix)) {
            result.problems.push_back(where + "不是词条文字，已跳过");
            continue;
        }
        std::string png;
        if (const auto image = record.find("image_png"); image != record.end()) {
            const Result<std::string> decoded = image->is_string()
                                                    ? png_from_base64(image->get<std::string>())
                                                    : Result<std::string>::fail("图片不是文本");
            if (decoded)
                png = *decoded;
            else
                result.problems.push_back(where + "「" + affix->text + "」的" + decoded.error() +
                                          "，只导入了文字");
        }
        const std::uint64_t before = store.revision();
        if (const Result<void> merged = store.merge(*affix, png); !merged) {
            result.problems.push_back(where + "无法保存: " + merged.error());
            continue;
        }
        if (store.revision() != before)
            ++result.unknown_added;
    }
}

}  // namespace

Result<void> export_vocabulary_share(const std::string& path, const UnknownAffixStore& store) {
    Json vocabularies = Json::object();
    for (const RelicMode mode : USER_VOCABULARY_MODES)
        vocabularies[relic_mode_key(mode)] = read_user_vocabulary(mode).entries;
    Json records = Json::array();
    for (const UnknownAffix& affix : store.entries()) {
        Json record = unknown_affix_to_json(affix);
        if (const std::string png = store.image_png(affix.id); !png.empty())
            record["image_png"] = to_base64(png);
        records.push_back(std::move(record));
    }
    return write_json_file(path, Json{{"format", VOCABULARY_SHARE_FORMAT},
                                      {"version", VOCABULARY_SHARE_VERSION},
                                      {"user_vocabulary", std::move(vocabularies)},
                                      {"unknown_affixes", std::move(records)}});
}

Result<VocabularyShareImport> import_vocabulary_share(const std::string& path,
                                                      UnknownAffixStore& store) {
    using Import = Result<VocabularyShareImport>;
    // Read and parsed in two steps: a file that is no JSON is told apart
    // from one that could not be read.
    const Result<std::string> bytes = read_file_bounded(path, MAX_JSON_FILE_BYTES);
    if (!bytes)
        return Import::fail("无法读取文件: " + bytes.error());
    const Result<Json> file = parse_json_text(*bytes);
    if (!file)
        return Import::fail("文件不是有效的JSON: " + file.error());
    const Json& root = *file;
    const auto format = root.is_object() ? root.find("format") : root.end();
    if (!root.is_object() || format == root.end() || *format != VOCABULARY_SHARE_FORMAT)
        return Import::fail("不是词条分享文件");
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() ||
        version->get<int>() > VOCABULARY_SHARE_VERSION)
        return Import::fail("词条分享文件的版本不受支持，请更新程序");
    VocabularyShareImport result;
    ModeTexts modes;
    if (const auto vocabularies = root.find("user_vocabulary"); vocabularies != root.end())
        modes = vocabulary_texts(*vocabularies, result);
    // Refused before anything is written, so a refused file changes nothing.
    if (Result<void> room = check_vocabulary_room(modes); !room)
        return Import::fail(room.error());
    import_vocabularies(modes, result);
    if (const auto records = root.find("unknown_affixes"); records != root.end())
        import_unknown(*records, store, result);
    return Import::ok(std::move(result));
}

}  // namespace tessera

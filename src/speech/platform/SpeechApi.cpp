/*
 * Checks token indexes, maps the audio format numbers 4..39 to PCM layouts and names, and gives
 * settings categories and their string values from the settings store. Each rate in kRates covers
 * four consecutive types, so a type's offset from SAFTFirstPcm divided by 4 picks the rate and the
 * remainder picks the sample size and channel count.
 */
#include "speech/platform/SpeechApi.h"

#include "speech/platform/SettingsStore.h"

#include <array>

namespace vd::speech::platform {

ObjectTokenPtr ObjectTokens::Item(int index) const {
    // Count() is checked first, so an empty collection throws for every index, 0 included.
    if (index < 0 || index >= Count())
        throw SpeechError(errors::kIndexOutOfRange,
                          QStringLiteral("The token index %1 is out of range (the collection has "
                                         "%2 items)")
                              .arg(index)
                              .arg(Count()));
    return items_[static_cast<size_t>(index)];
}

namespace {
struct RateName {
    int rate;
    const char* name;
};
// The nine sample rates of the format list, in list order.
constexpr std::array<RateName, 9> kRates{{{8000, "8kHz"},
                                          {11025, "11kHz"},
                                          {12000, "12kHz"},
                                          {16000, "16kHz"},
                                          {22050, "22kHz"},
                                          {24000, "24kHz"},
                                          {32000, "32kHz"},
                                          {44100, "44kHz"},
                                          {48000, "48kHz"}}};
} // namespace

bool SpAudioFormat::isValidType(int type) {
    return type >= SAFTFirstPcm && type <= SAFTLastPcm;
}

SpAudioFormat::Pcm SpAudioFormat::pcmOf(int type) {
    if (!isValidType(type))
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("%1 is not an audio format type (valid: %2 to %3)")
                              .arg(type)
                              .arg(int(SAFTFirstPcm))
                              .arg(int(SAFTLastPcm)));
    // Worked case: type 22 gives p = 18, rate index 18 / 4 = 4 (22050 Hz), variant 18 % 4 = 2, so
    // 16 bits and 2 % 2 + 1 = 1 channel, which is SAFT22kHz16BitMono.
    const int p = type - SAFTFirstPcm;
    const int variant = p % 4; // 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo
    return Pcm{kRates[static_cast<size_t>(p / 4)].rate, variant < 2 ? 8 : 16, variant % 2 + 1};
}

QString SpAudioFormat::nameOf(int type) {
    // pcmOf runs first so an invalid type throws before kRates is indexed; type 39 gives index 8
    // and variant 3, producing "SAFT48kHz16BitStereo".
    const Pcm pcm = pcmOf(type);
    return QStringLiteral("SAFT%1%2Bit%3")
        .arg(QLatin1String(kRates[static_cast<size_t>((type - SAFTFirstPcm) / 4)].name))
        .arg(pcm.bitsPerSample)
        .arg(pcm.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
}

void SpAudioFormat::SetType(int type) {
    // Validation comes before the assignment, so a refused type leaves the previous type_ in
    // place.
    pcmOf(type); // validates
    type_ = type;
}

void SpObjectTokenCategory::SetId(const QString& id, bool createIfNotExist) {
    // An id of only blanks is refused, but an accepted id is stored as given, untrimmed.
    if (id.trimmed().isEmpty())
        throw SpeechError(errors::kInvalidArgument,
                          QStringLiteral("The settings category id is empty"));
    // Existence is checked against a freshly loaded store, and only when creation is not allowed.
    if (!createIfNotExist && !SettingsStore::load().hasCategory(id))
        throw SpeechError(
            errors::kNotFound,
            QStringLiteral("The speech settings category \"%1\" does not exist").arg(id));
    id_ = id;
}

namespace {
class DataKey : public ISpeechDataKey {
public:
    // The key keeps the store loaded by GetDataKey, so lookups read that store rather than loading
    // it again.
    DataKey(QString category, SettingsStore store)
        : category_(std::move(category)), store_(std::move(store)) {}
    QString GetStringValue(const QString& valueName) const override {
        if (auto value = store_.value(category_, valueName))
            return *value;
        throw SpeechError(errors::kNotFound,
                          QStringLiteral("The speech setting \"%1\" is not set in \"%2\"")
                              .arg(valueName, category_));
    }

private:
    QString category_;
    SettingsStore store_;
};
} // namespace

// The location argument is ignored: every key reads the store loaded at this call.
std::unique_ptr<ISpeechDataKey> SpObjectTokenCategory::GetDataKey(int /*location*/) const {
    if (id_.isEmpty())
        throw SpeechError(errors::kNotFound,
                          QStringLiteral("The settings category has no id: call SetId first"));
    return std::make_unique<DataKey>(id_, SettingsStore::load());
}

} // namespace vd::speech::platform

#include "speech/platform/SynthEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QHash>
#include <algorithm>
#include <map>

namespace vd::speech::platform::detail {

namespace {

// Numeric language ids (hexadecimal locale numbers, 409 = English US) of the common
// languages; voice markup selects voices by them.
const QHash<QString, QString>& languageIds() {
    static const QHash<QString, QString> ids{
        {"af", "436"},
        {"ar", "401"},
        {"bg", "402"},
        {"bn", "445"},
        {"ca", "403"},
        {"cmn", "804"},
        {"cs", "405"},
        {"cy", "452"},
        {"da", "406"},
        {"de", "407"},
        {"el", "408"},
        {"en-029", "2409"},
        {"en-gb", "809"},
        {"en-gb-scotland", "809"},
        {"en-gb-x-gbclan", "809"},
        {"en-gb-x-gbcwmd", "809"},
        {"en-gb-x-rp", "809"},
        {"en-us", "409"},
        {"en-us-nyc", "409"},
        {"es", "40a"},
        {"es-419", "580a"},
        {"et", "425"},
        {"eu", "42d"},
        {"fa", "429"},
        {"fi", "40b"},
        {"fr", "40c"},
        {"fr-be", "80c"},
        {"fr-ch", "100c"},
        {"ga", "83c"},
        {"he", "40d"},
        {"hi", "439"},
        {"hr", "41a"},
        {"hu", "40e"},
        {"id", "421"},
        {"is", "40f"},
        {"it", "410"},
        {"ja", "411"},
        {"ko", "412"},
        {"lt", "427"},
        {"lv", "426"},
        {"ms", "43e"},
        {"nb", "414"},
        {"nl", "413"},
        {"pl", "415"},
        {"pt", "816"},
        {"pt-br", "416"},
        {"ro", "418"},
        {"ru", "419"},
        {"sk", "41b"},
        {"sl", "424"},
        {"sv", "41d"},
        {"sw", "441"},
        {"ta", "449"},
        {"te", "44a"},
        {"th", "41e"},
        {"tr", "41f"},
        {"uk", "422"},
        {"ur", "420"},
        {"vi", "42a"},
        {"yue", "c04"},
    };
    return ids;
}

struct Context {
    SynthSink* sink = nullptr;
    qint64 delivered = 0; // samples delivered in the current synthesize() call
    bool cancelled = false;
};
Context* g_context = nullptr; // set only on the synthesis thread, during espeak_Synth

int synthCallback(short* wav, int count, espeak_EVENT* events) {
    Context* ctx = g_context;
    if (!ctx || ctx->cancelled)
        return 1;
    int cursor = 0;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_WORD)
            continue;
        // The event's sample counts from the start of this synthesis; place the mark at
        // its offset within this buffer.
        const int at = static_cast<int>(
            std::clamp<qint64>(e->sample - ctx->delivered, cursor, std::max(count, 0)));
        if (at > cursor && wav) {
            if (!ctx->sink->audio(wav + cursor, at - cursor)) {
                ctx->cancelled = true;
                return 1;
            }
            cursor = at;
        }
        if (!ctx->sink->word(std::max(0, e->text_position - 1))) {
            ctx->cancelled = true;
            return 1;
        }
    }
    if (wav && count > cursor && !ctx->sink->audio(wav + cursor, count - cursor)) {
        ctx->cancelled = true;
        return 1;
    }
    ctx->delivered += std::max(count, 0);
    return 0;
}

class EspeakEngine : public SynthEngine {
public:
    explicit EspeakEngine(int rate) : rate_(rate) { espeak_SetSynthCallback(synthCallback); }
    ~EspeakEngine() override { espeak_Terminate(); }

    QString name() const override { return QStringLiteral("espeak"); }
    int sampleRate() const override { return rate_; }

    std::vector<EngineVoice> voices() const override {
        struct Lang {
            QString tag;
            QString name;
        };
        std::vector<Lang> langs;
        const espeak_VOICE** list = espeak_ListVoices(nullptr);
        for (int i = 0; list && list[i]; ++i) {
            const char* languages = list[i]->languages;
            if (!languages || !languages[0])
                continue;
            // The first language entry is a priority byte followed by the tag.
            langs.push_back(
                {QString::fromUtf8(languages + 1).toLower(), QString::fromUtf8(list[i]->name)});
        }
        std::sort(langs.begin(), langs.end(), [](const Lang& a, const Lang& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0 ||
                   (a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.tag < b.tag);
        });
        auto make = [](const Lang& l, bool female) {
            EngineVoice v;
            v.engine = QStringLiteral("espeak");
            v.name = female ? l.tag + QStringLiteral("+f3") : l.tag;
            v.description = l.name + (female ? QStringLiteral(" female") : QStringLiteral(" male"));
            v.gender = female ? QStringLiteral("Female") : QStringLiteral("Male");
            v.languageTag = l.tag;
            v.language = languageIdOf(l.tag);
            return v;
        };
        // American English female, British English female, American English male, British
        // English male first (the woman and man choices are tokens 0 and 2), then every
        // language, male and female, by name.
        std::vector<EngineVoice> out;
        const Lang* us = nullptr;
        const Lang* gb = nullptr;
        for (const auto& l : langs) {
            if (l.tag == QLatin1String("en-us"))
                us = &l;
            else if (l.tag == QLatin1String("en-gb"))
                gb = &l;
        }
        if (us)
            out.push_back(make(*us, true));
        if (gb)
            out.push_back(make(*gb, true));
        if (us)
            out.push_back(make(*us, false));
        if (gb)
            out.push_back(make(*gb, false));
        for (const auto& l : langs) {
            if (&l == us || &l == gb)
                continue;
            out.push_back(make(l, false));
            out.push_back(make(l, true));
        }
        return out;
    }

    // The file of a voice of ours (its language's voice, with the variant after it). The engine
    // finds a voice by its language tag only where the tag is also the file's name or the last
    // part of it: "en-gb" (file "gmw/en"), "fr-fr" ("roa/fr") and others are loaded by file.
    static QByteArray fileName(const QString& voice) {
        const qsizetype plus = voice.indexOf(QLatin1Char('+'));
        const QString tag = voice.left(plus < 0 ? voice.size() : plus);
        const QString variant = plus < 0 ? QString() : voice.mid(plus);
        const espeak_VOICE** list = espeak_ListVoices(nullptr);
        for (int i = 0; list && list[i]; ++i) {
            const char* languages = list[i]->languages;
            if (languages && languages[0] && list[i]->identifier &&
                QString::fromUtf8(languages + 1).toLower() == tag)
                return (QString::fromUtf8(list[i]->identifier) + variant).toUtf8();
        }
        return voice.toUtf8();
    }

    SynthStatus synthesize(const QByteArray& utf8, const SynthParams& p, SynthSink& sink) override {
        if (p.voice != currentVoice_) {
            const auto load = [](const QByteArray& name) {
                return espeak_SetVoiceByName(name.constData()) == EE_OK && voiceCanSpeak();
            };
            if (!load(p.voice.toUtf8()) && !load(fileName(p.voice))) {
                // The engine keeps no usable voice after a failed load.
                currentVoice_.clear();
                return SynthStatus::failed(
                    QStringLiteral("The eSpeak NG voice \"%1\" cannot be loaded; its data files "
                                   "may be missing or damaged")
                        .arg(p.voice));
            }
            currentVoice_ = p.voice;
        }
        espeak_SetParameter(espeakRATE, std::clamp(p.wordsPerMinute, 80, 900), 0);
        espeak_SetParameter(espeakVOLUME, 100, 0);
        espeak_SetParameter(espeakPITCH, std::clamp(p.pitch, 0, 100), 0);
        espeak_SetParameter(espeakRANGE, std::clamp(p.pitchRange, 0, 100), 0);
        espeak_SetParameter(espeakPUNCTUATION, p.punctuation ? espeakPUNCT_ALL : espeakPUNCT_NONE,
                            0);
        Context ctx;
        ctx.sink = &sink;
        g_context = &ctx;
        unsigned int id = 0;
        const espeak_ERROR err =
            espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER,
                         0, espeakCHARS_UTF8 | (p.sentenceEnd ? espeakENDPAUSE : 0), &id, nullptr);
        g_context = nullptr;
        if (ctx.cancelled)
            return SynthStatus::cancelled();
        if (err != EE_OK)
            return SynthStatus::failed(
                QStringLiteral("The eSpeak NG engine failed to speak (error %1)").arg(int(err)));
        return SynthStatus::done();
    }

private:
    // The engine reports a voice whose dictionary cannot be read as loaded, and then speaks
    // nothing at all. Every dictionary turns a digit or a letter into phonemes (some have no
    // rules for numbers: Hebrew, Turkmen); a voice that gives none has no dictionary.
    static bool voiceCanSpeak() {
        const void* probe = "1 a";
        const char* phonemes = espeak_TextToPhonemes(&probe, espeakCHARS_UTF8, 0);
        return phonemes && phonemes[0] != 0;
    }

    int rate_;
    QString currentVoice_;
};

} // namespace

QString languageIdOf(const QString& tag) {
    return languageIds().value(tag.toLower(), tag);
}

std::unique_ptr<SynthEngine> createEspeakEngine() {
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0)
        return nullptr;
    return std::make_unique<EspeakEngine>(rate);
}

} // namespace vd::speech::platform::detail

/*
 * Turns UTF-8 text into speech with one of the Flite voices registered at construction, streaming
 * 16-bit samples to a sink along with word marks. synthesize() folds the text to ASCII and keeps a
 * map from each ASCII byte back to its code point in the input. It then hands a stack Context to
 * the voice's streaming callback through the streaming info's userdata. For each utterance, the
 * callback rebuilds the word marks on its first chunk. It sends each chunk's audio up to a mark,
 * then that mark's word, then the rest of the chunk. Any sink call that returns false stops the
 * stream and makes synthesize() report cancellation.
 */
#include "speech/platform/SynthEngine.h"

#include <flite/flite.h>

#include <QString>
#include <algorithm>

extern "C" {
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
}

namespace vd::speech::platform::detail {

namespace {

// sampleRate() reports this for every voice, but mark positions are computed from the wave's own
// sample rate.
constexpr int kFliteRate = 16000;

struct Mark {
    int sample;
    int codePoint;
};

struct Context {
    SynthSink* sink = nullptr;
    // The map is a local of synthesize(), so it is valid only while that call runs.
    const std::vector<int>* codePointOf = nullptr; // ASCII byte -> code point of the input
    std::vector<Mark> marks;                       // of the utterance being played
    // Index of the first mark of the current utterance not yet sent; reset whenever the marks are
    // collected again.
    size_t nextMark = 0;
    bool cancelled = false;
};

// Clamps the byte offset into the map, so an offset past the end gives the last entry: with 5
// entries, byte 9 gives map[4]; an empty map gives 0.
int codePointAt(const Context& ctx, int byte) {
    const auto& map = *ctx.codePointOf;
    if (map.empty())
        return 0;
    return map[static_cast<size_t>(std::clamp(byte, 0, static_cast<int>(map.size()) - 1))];
}

// Word marks of an utterance: each token's first word starts where the segment before the
// word's first segment ends.
void collectMarks(Context& ctx, const cst_utterance* constUtt, int rate) {
    ctx.marks.clear();
    ctx.nextMark = 0;
    // The relation and feature accessors take a non-const utterance; this function only reads
    // through it.
    auto* utt = const_cast<cst_utterance*>(constUtt);
    cst_relation* tokens = utt_relation(utt, "Token");
    for (cst_item* t = tokens ? relation_head(tokens) : nullptr; t; t = item_next(t)) {
        cst_item* word = item_daughter(t);
        if (!word)
            continue;
        // The start time in seconds; at 16000 Hz, 0.25 s becomes sample 4000.
        const float start =
            ffeature_float(word, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
        // file_pos is a byte offset into the ASCII text, so it goes through the map back to a code
        // point of the input.
        ctx.marks.push_back(
            {static_cast<int>(start * rate), codePointAt(ctx, item_feat_int(t, "file_pos"))});
    }
    // Stable, so tokens that start on the same sample keep their text order.
    std::stable_sort(ctx.marks.begin(), ctx.marks.end(),
                     [](const Mark& a, const Mark& b) { return a.sample < b.sample; });
}

int streamCallback(const cst_wave* w, int start, int size, int last,
                   cst_audio_streaming_info* asi) {
    auto* ctx = static_cast<Context*>(asi->userdata);
    if (!ctx || ctx->cancelled)
        return CST_AUDIO_STREAM_STOP;
    // A start of 0 is the first chunk of a new utterance, whose marks replace those of the last
    // one.
    if (start == 0)
        collectMarks(*ctx, asi->utt, w->sample_rate);
    // Mark samples count from the start of the wave, so a mark is placed at mark.sample - start
    // within this chunk.
    const short* samples = w->samples + start;
    int cursor = 0;
    // Sends the samples from cursor up to upTo. The cursor never moves back, and the lambda
    // returns false once the sink has cancelled.
    auto deliver = [&](int upTo) {
        if (upTo > cursor && !ctx->sink->audio(samples + cursor, upTo - cursor))
            ctx->cancelled = true;
        cursor = std::max(cursor, upTo);
        return !ctx->cancelled;
    };
    // A mark is due once it falls before the end of this chunk; the last chunk sends every
    // remaining mark. With start 8000, size 2000 and a mark at 9000, 1000 samples go out, then the
    // word, then the other 1000.
    while (ctx->nextMark < ctx->marks.size() &&
           (last || ctx->marks[ctx->nextMark].sample < start + size)) {
        const Mark& m = ctx->marks[ctx->nextMark++];
        if (!deliver(std::clamp(m.sample - start, 0, size)) || !ctx->sink->word(m.codePoint)) {
            ctx->cancelled = true;
            return CST_AUDIO_STREAM_STOP;
        }
    }
    if (!deliver(size))
        return CST_AUDIO_STREAM_STOP;
    return CST_AUDIO_STREAM_CONT;
}

// The engine reads ASCII only: other characters become their unaccented letters, or a
// space; `codePointOf` maps each byte back to its code point in the input.
QByteArray toAscii(const QByteArray& utf8, std::vector<int>& codePointOf) {
    const QString text = QString::fromUtf8(utf8);
    QByteArray out;
    int cp = 0;
    // cp counts code points, so a surrogate pair advances it once, not twice.
    for (qsizetype i = 0; i < text.size(); ++i, ++cp) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // ASCII, control characters included, passes through unchanged.
        if (c < 128) {
            out += static_cast<char>(c);
            codePointOf.push_back(cp);
            continue;
        }
        bool any = false;
        // Only BMP characters are decomposed; others always become a space. NFKD splits "é" into
        // "e" plus a combining accent, and only the printable ASCII "e" is kept.
        if (c < 0x10000) {
            for (QChar d :
                 QString(QChar(static_cast<char16_t>(c))).normalized(QString::NormalizationForm_KD))
                if (d.unicode() < 128 && d.unicode() >= 32) {
                    out += static_cast<char>(d.unicode());
                    codePointOf.push_back(cp);
                    any = true;
                }
        }
        if (!any) {
            out += ' ';
            codePointOf.push_back(cp);
        }
    }
    // The last sentence is dropped when it is one word without a line end after it.
    out += '\n';
    // The newline maps to cp, one past the last code point of the input.
    codePointOf.push_back(cp);
    return out;
}

class FliteEngine : public SynthEngine {
public:
    // A voice whose registration returns null is left out; the order of these calls is the order
    // voices() lists them in.
    FliteEngine() {
        flite_init();
        add("slt", register_cmu_us_slt, "Slt (English, US, female)", "Female", "409", "en-us");
        add("awb", register_cmu_us_awb, "Awb (English, Scottish, male)", "Male", "809",
            "en-gb-scotland");
        add("rms", register_cmu_us_rms, "Rms (English, US, male)", "Male", "409", "en-us");
        add("kal16", register_cmu_us_kal16, "Kal (English, US, male)", "Male", "409", "en-us");
    }

    QString name() const override { return QStringLiteral("flite"); }
    int sampleRate() const override { return kFliteRate; }
    std::vector<EngineVoice> voices() const override {
        std::vector<EngineVoice> out;
        for (const auto& v : voices_)
            out.push_back(v.info);
        return out;
    }

    SynthStatus synthesize(const QByteArray& utf8, const SynthParams& p, SynthSink& sink) override {
        cst_voice* voice = nullptr;
        for (const auto& v : voices_)
            if (v.info.name == p.voice)
                voice = v.voice;
        if (!voice)
            return SynthStatus::failed(
                QStringLiteral("The Flite voice \"%1\" is not available").arg(p.voice));
        std::vector<int> codePointOf;
        const QByteArray ascii = toAscii(utf8, codePointOf);
        Context ctx;
        ctx.sink = &sink;
        ctx.codePointOf = &codePointOf;
        // The voice's features own the streaming info (setting it again frees the old one).
        cst_audio_streaming_info* streaming = new_audio_streaming_info();
        streaming->asc = streamCallback;
        streaming->userdata = &ctx;
        feat_set(voice->features, "streaming_info", audio_streaming_info_val(streaming));
        // 175 words per minute is the normal speed: 350 gives 0.5 (twice as fast), 87 about 2.0;
        // values of zero or below count as 1.
        feat_set_float(voice->features, "duration_stretch",
                       175.0f / static_cast<float>(std::max(1, p.wordsPerMinute)));
        // The token stream splits the text with the voice's own whitespace and punctuation sets.
        cst_tokenstream* ts = ts_open_string(
            ascii.constData(), get_param_string(voice->features, "text_whitespace", nullptr),
            get_param_string(voice->features, "text_singlecharsymbols", nullptr),
            get_param_string(voice->features, "text_prepunctuation", nullptr),
            get_param_string(voice->features, "text_postpunctuation", nullptr));
        if (ts)
            flite_ts_to_speech(ts, voice, "none"); // closes the token stream
        // ctx dies at return while the streaming info stays in the voice, so the pointer is
        // cleared; a later callback with null userdata only stops.
        streaming->userdata = nullptr;
        if (ctx.cancelled)
            return SynthStatus::cancelled();
        // A cancellation is reported first, so a failed open is reported only when nothing was
        // cancelled.
        if (!ts)
            return SynthStatus::failed(QStringLiteral("The Flite engine could not read the text"));
        return SynthStatus::done();
    }

private:
    struct Voice {
        cst_voice* voice;
        EngineVoice info;
    };
    void add(const char* id, cst_voice* (*reg)(const char*), const char* description,
             const char* gender, const char* language, const char* tag) {
        cst_voice* v = reg(nullptr);
        if (!v)
            return;
        EngineVoice info;
        info.engine = QStringLiteral("flite");
        info.name = QString::fromLatin1(id);
        info.description = QString::fromLatin1(description);
        info.gender = QString::fromLatin1(gender);
        info.language = QString::fromLatin1(language);
        info.languageTag = QString::fromLatin1(tag);
        voices_.push_back({v, info});
    }

    std::vector<Voice> voices_;
};

} // namespace

std::unique_ptr<SynthEngine> createFliteEngine() {
    return std::make_unique<FliteEngine>();
}

} // namespace vd::speech::platform::detail

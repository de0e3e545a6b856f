// Each language in its own voice: runs of a script the chosen voice cannot speak are read by a
// voice of their language (of the chosen voice's engine and sex), with the words reported at
// their places in the text given to Speak, and no change of the user's voice told.

#include "PlatformTestSupport.h"
#include "speech/platform/LanguageRuns.h"
#include "speech/platform/VoiceCatalog.h"

#include <gtest/gtest.h>

using namespace vd::speech::platform;
using namespace vd::speech::platform::detail;

namespace {

class LanguageVoicesTest : public vdtest::VoiceTest {
protected:
    QByteArray speak(const QString& text) {
        const int stream = voice->Speak(text, 0);
        EXPECT_TRUE(log->ended(stream));
        lastStream = stream;
        return capture->audio[stream];
    }
    ObjectTokenPtr voiceNamed(const QString& tag, const QString& gender) const {
        for (const ObjectTokenPtr& t : voice->GetVoices())
            if (t->GetAttribute("LanguageTag") == tag && t->GetAttribute("Gender") == gender)
                return t;
        ADD_FAILURE() << "no voice " << tag.toStdString() << " " << gender.toStdString();
        return nullptr;
    }
    int lastStream = 0;
};

// Plain text as the parser gives it: each character from its own place.
Piece textPiece(const QString& text) {
    Piece p;
    p.text = text;
    for (int i = 0; i < text.size(); ++i) {
        p.begin.push_back(i);
        p.end.push_back(i + 1);
    }
    return p;
}

TEST_F(LanguageVoicesTest, EachScriptGoesToAVoiceOfItsLanguageAndTheChosenVoicesSex) {
    const ObjectTokens tokens = voice->GetVoices();
    const VoiceCatalog catalog(std::vector<ObjectTokenPtr>(tokens.begin(), tokens.end()));
    const auto indexOf = [&](const QString& tag, const QString& gender) {
        return catalog.indexOf(voiceNamed(tag, gender));
    };
    struct Run {
        const char* text;
        const char* tag;
    };
    const struct {
        const char* chosenTag;
        const char* gender;
        QString text;
        std::vector<Run> runs;
        const char* declared = ""; // the language the document declares
    } cases[] = {
        {"en-us",
         "Female",
         QStringLiteral("Hello, Привет мир. Goodbye"),
         {{"Hello, ", "en-us"}, {"Привет мир. ", "ru"}, {"Goodbye", "en-us"}}},
        {"en-us",
         "Male",
         QStringLiteral("Ελληνικά and עברית and हिन्दी and العربية"),
         {{"Ελληνικά ", "el"},
          {"and ", "en-us"},
          {"עברית ", "he"},
          {"and ", "en-us"},
          {"हिन्दी ", "hi"},
          {"and ", "en-us"},
          {"العربية", "ar"}}},
        // Chinese characters are Chinese, unless the text has kana: then they are Japanese.
        {"en-us",
         "Female",
         QStringLiteral("中文句子。Then"),
         {{"中文句子。", "cmn"}, {"Then", "en-us"}}},
        {"en-us", "Female", QStringLiteral("日本語のテキスト"), {{"日本語のテキスト", "ja"}}},
        // A voice speaks its own script, and Latin letters.
        {"ru", "Female", QStringLiteral("Привет, Linux 2024."), {{"Привет, Linux 2024.", "ru"}}},
        {"uk", "Male", QStringLiteral("Привіт, світе."), {{"Привіт, світе.", "uk"}}},
        // Signs alone are the chosen voice's.
        {"de", "Male", QStringLiteral("1, 2; 3 — !"), {{"1, 2; 3 — !", "de"}}},
        // The document's declared language reads its own script; others keep their rules.
        {"en-us",
         "Female",
         QStringLiteral("Hallo Welt, Привет"),
         {{"Hallo Welt, ", "de"}, {"Привет", "ru"}},
         "de-AT"},
        {"en-gb", "Male", QStringLiteral("Colour"), {{"Colour", "en-gb"}}, "en-US"},
        {"en-us",
         "Male",
         QStringLiteral("中文 and"),
         {{"中文 ", "cmn"}, {"and", "en-us"}},
         "zh-CN"},
        {"en-us", "Male", QStringLiteral("漢字"), {{"漢字", "ja"}}, "ja"},
        {"en-us", "Male", QStringLiteral("No voice"), {{"No voice", "en-us"}}, "x-none"},
        // A character outside the basic plane stays whole.
        {"en-us", "Female", QStringLiteral("Ok 𠀀字"), {{"Ok ", "en-us"}, {"𠀀字", "cmn"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const int chosen = indexOf(QLatin1String(c.chosenTag), QLatin1String(c.gender));
        ASSERT_GE(chosen, 0);
        LanguageVoices languages(catalog, hasKana(c.text), QLatin1String(c.declared));
        std::vector<int> voices;
        const std::vector<Piece> runs = languages.split(textPiece(c.text), chosen, voices);
        ASSERT_EQ(runs.size(), c.runs.size());
        ASSERT_EQ(voices.size(), runs.size());
        int at = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, QString::fromUtf8(c.runs[i].text));
            EXPECT_EQ(catalog.voice(voices[i]).languageTag, QLatin1String(c.runs[i].tag));
            EXPECT_EQ(catalog.voice(voices[i]).gender, QLatin1String(c.gender));
            EXPECT_EQ(catalog.voice(voices[i]).engine, catalog.voice(chosen).engine);
            // The source map goes with each run.
            ASSERT_EQ(runs[i].begin.size(), size_t(runs[i].text.size()));
            EXPECT_EQ(runs[i].begin.front(), at);
            EXPECT_EQ(runs[i].end.back(), at + runs[i].text.size());
            at += int(runs[i].text.size());
        }
    }
}

// A Russian text with an English voice chosen sounds as long as it does in the Russian voice
// (not the several times longer of letters spelled one by one), every word is reported, and
// the user's voice stays the chosen one. Off, the chosen voice reads everything.
TEST_F(LanguageVoicesTest, ARussianTextIsReadByARussianVoice) {
    const QString text = QStringLiteral("Это короткий текст на русском языке.");
    const QStringList words = text.chopped(1).split(QLatin1Char(' '));
    voice->SetRate(6);
    const ObjectTokenPtr english = voice->Voice();
    ASSERT_EQ(english->GetAttribute("LanguageTag"), "en-us");
    const qsizetype switched = speak(text).size();
    EXPECT_EQ(log->wordTexts(text, lastStream), words);
    EXPECT_TRUE(log->voiceChanges.empty());
    EXPECT_EQ(voice->Voice()->Id(), english->Id());

    voice->SetVoice(voiceNamed("ru", english->GetAttribute("Gender")));
    const qsizetype russian = speak(text).size();
    ASSERT_GT(russian, 0);
    EXPECT_NEAR(double(switched) / double(russian), 1.0, 0.05);

    voice->SetVoice(english);
    voice->SetLanguageVoices(false);
    const qsizetype spelled = speak(text).size();
    EXPECT_GT(spelled, russian * 2);
}

// A text that declares itself German is read by the German voice, as long as it is in it.
TEST_F(LanguageVoicesTest, ADeclaredLanguageIsReadByItsVoice) {
    const QString text = QStringLiteral("Guten Morgen, wie geht es Ihnen heute?");
    voice->SetRate(6);
    const ObjectTokenPtr english = voice->Voice();
    // Each reading follows one in the English voice, so that each loads its voice anew.
    const QByteArray inEnglish = speak(text);
    voice->SetVoice(voiceNamed("de", english->GetAttribute("Gender")));
    const QByteArray german = speak(text);
    ASSERT_FALSE(german.isEmpty());

    voice->SetVoice(english);
    EXPECT_EQ(speak(text).size(), inEnglish.size());
    voice->SetTextLanguage(QStringLiteral("de"));
    const QByteArray declared = speak(text);
    EXPECT_EQ(log->wordTexts(text, lastStream).size(), 7);
    // The same voice says the same, as long.
    EXPECT_EQ(declared.size(), german.size());

    EXPECT_FALSE(inEnglish == german);
}

// A Japanese text with an English sentence inside: both are spoken, each in its own voice, and
// every word is reported in order, the Japanese words as the dictionary parts them.
TEST_F(LanguageVoicesTest, AJapaneseTextWithEnglishInsideIsReadInBothVoices) {
    const QString text =
        QStringLiteral("これはにほんごです。This sentence is English. またにほんご。");
    voice->SetRate(6);
    const qsizetype both = speak(text).size();
    const QStringList words = log->wordTexts(text, lastStream);
    // The Japanese words are the dictionary's, each reported: not one word for the sentence.
    const qsizetype english = words.indexOf(QStringLiteral("This"));
    ASSERT_GE(english, 4) << words.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(words.mid(0, english).join(QString()), QStringLiteral("これはにほんごです"));
    EXPECT_TRUE(words.join(QLatin1Char(' ')).contains(QStringLiteral("This sentence is English")))
        << words.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(words.last().endsWith(QStringLiteral("ご")));
    EXPECT_TRUE(log->voiceChanges.empty());
    // Off, the English voice names each letter: far longer.
    voice->SetLanguageVoices(false);
    EXPECT_GT(speak(text).size(), both * 3 / 2);
}

} // namespace

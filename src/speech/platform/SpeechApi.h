#pragma once

// The speech platform's programming interface: one voice object with its events,
// token collections, the output stream's format and a token category for settings.
// Every call that can fail throws SpeechError, which carries a number and a description.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vd::speech::platform {

// Speak flags.
enum SpeechVoiceSpeakFlags : int {
    SVSFDefault = 0,
    SVSFlagsAsync = 1,
    SVSFPurgeBeforeSpeak = 2,
    SVSFIsFilename = 4,
    SVSFIsXML = 8,
    SVSFIsNotXML = 16,
    SVSFPersistXML = 32,
    SVSFNLPSpeakPunc = 64,
};

// Audio format types 4 (8 kHz 8-bit mono) to 39 (48 kHz 16-bit stereo).
enum SpeechAudioFormatType : int {
    SAFTDefault = -1,
    SAFTFirstPcm = 4,
    SAFT22kHz16BitMono = 22,
    SAFTLastPcm = 39,
};

// Error numbers: HRESULT-style 32-bit values, shown to the user as signed decimals
// (0x80070057 shows as -2147024809).
namespace errors {
constexpr long hresult(unsigned int value) {
    return static_cast<long>(static_cast<int>(value));
}
constexpr long kInvalidArgument = hresult(0x80070057u);   // E_INVALIDARG
constexpr long kFileNotFound = hresult(0x80070002u);      // file missing
constexpr long kAccessDenied = hresult(0x80070005u);      // unreadable
constexpr long kNoVoice = hresult(0x8004503Au);           // no voice token
constexpr long kTokenNotFound = hresult(0x8004503Au);     // no such token
constexpr long kUnsupportedFormat = hresult(0x8004503Eu); // format refused
constexpr long kAudioDevice = hresult(0x80045013u);       // output cannot open
constexpr long kIndexOutOfRange = hresult(0x8004503Bu);
constexpr long kNotFound = hresult(0x80045001u);      // settings key/value
constexpr long kEngineFailure = hresult(0x80004005u); // the engine could not speak (E_FAIL)
} // namespace errors

class SpeechError : public std::runtime_error {
public:
    SpeechError(long number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number),
          description_(description) {}
    long number() const { return number_; }
    const QString& description() const { return description_; }

private:
    long number_;
    QString description_;
};

// A voice or an audio output, with a human-readable description and attributes
// (Name, Gender, Language, Age, Vendor for voices).
class ObjectToken {
public:
    virtual ~ObjectToken() = default;
    virtual QString Id() const = 0;
    virtual QString GetDescription(int locale = 0) const = 0;
    virtual QString GetAttribute(const QString& name) const = 0;
};
using ObjectTokenPtr = std::shared_ptr<const ObjectToken>;

// An ordered token collection.
class ObjectTokens {
public:
    ObjectTokens() = default;
    explicit ObjectTokens(std::vector<ObjectTokenPtr> items) : items_(std::move(items)) {}
    int Count() const { return static_cast<int>(items_.size()); }
    // Throws SpeechError for an index outside 0..Count()-1.
    ObjectTokenPtr Item(int index) const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<ObjectTokenPtr> items_;
};

// The format of an audio stream; Type is one of the SpeechAudioFormatType values 4..39.
class SpAudioFormat {
public:
    int Type() const { return type_; }
    // Throws SpeechError (invalid argument) for a type outside 4..39.
    void SetType(int type);

    // The PCM layout a type stands for.
    struct Pcm {
        int sampleRate;
        int bitsPerSample; // 8 (unsigned) or 16 (signed)
        int channels;
    };
    static bool isValidType(int type);
    static Pcm pcmOf(int type); // throws for an invalid type
    static QString nameOf(int type);

private:
    int type_ = SAFT22kHz16BitMono;
};

// The voice's output stream; its Format is applied when the stream is set on the voice.
class SpAudioStream {
public:
    SpAudioFormat& Format() { return format_; }
    const SpAudioFormat& Format() const { return format_; }

private:
    SpAudioFormat format_;
};
using SpAudioStreamPtr = std::shared_ptr<SpAudioStream>;

// The voice. Events are delivered on the thread that owns the object (the user-interface
// thread), in stream order, timed against the audio actually played.
class ISpeechVoice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISpeechVoice() override = default;

    // Returns the stream number. With SVSFlagsAsync returns at once; otherwise returns when
    // the stream has been played (running a nested event loop meanwhile).
    virtual int Speak(const QString& text, int flags) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;

    virtual int Rate() const = 0;
    virtual void SetRate(int rate) = 0; // -10..10
    virtual int Volume() const = 0;
    virtual void SetVolume(int volume) = 0; // 0..100

    virtual ObjectTokenPtr Voice() const = 0;
    virtual void SetVoice(const ObjectTokenPtr& token) = 0;

    // None (nullptr) means the system's default output.
    virtual ObjectTokenPtr AudioOutput() const = 0;
    virtual void SetAudioOutput(const ObjectTokenPtr& token) = 0;

    virtual SpAudioStreamPtr AudioOutputStream() const = 0;
    virtual void SetAudioOutputStream(const SpAudioStreamPtr& stream) = 0;
    virtual bool AllowAudioOutputFormatChangesOnNextSet() const = 0;
    virtual void SetAllowAudioOutputFormatChangesOnNextSet(bool allow) = 0;

    virtual ObjectTokens GetVoices(const QString& requiredAttributes = {},
                                   const QString& optionalAttributes = {}) const = 0;
    virtual ObjectTokens GetAudioOutputs(const QString& requiredAttributes = {},
                                         const QString& optionalAttributes = {}) const = 0;

    // Whether a run of text in a script the voice cannot speak (Cyrillic for an English voice,
    // say) is read by a voice of that script's language; on by default. Taken when Speak is
    // called.
    virtual bool LanguageVoices() const { return true; }
    virtual void SetLanguageVoices(bool /*on*/) {}
    // The language the text to speak declares itself in (a tag such as "de" or "pt-BR"; empty
    // when it declares none): with the languages' own voices on, that language's letters are
    // read by a voice of it. Taken when Speak is called.
    virtual QString TextLanguage() const { return {}; }
    virtual void SetTextLanguage(const QString& /*tag*/) {}

    // True while a stream is queued or playing (not part of the events; for waiting).
    virtual bool IsBusy() const = 0;

signals:
    void StartStream(int streamNumber, qint64 streamPosition);
    void EndStream(int streamNumber, qint64 streamPosition);
    void VoiceChange(int streamNumber, qint64 streamPosition,
                     vd::speech::platform::ObjectTokenPtr token);
    void Word(int streamNumber, qint64 streamPosition, int characterPosition, int length);
    void Bookmark(int streamNumber, qint64 streamPosition, QString bookmark, int bookmarkId);
    // A stream could not go on (the engine failed, the audio output or the sound server went
    // away). Raised once, just before that stream's EndStream.
    void StreamError(int streamNumber, long number, QString description);
};

// A named folder of settings of the speech platform ("HKEY_LOCAL_MACHINE\SOFTWARE\...").
class ISpeechDataKey {
public:
    virtual ~ISpeechDataKey() = default;
    // Throws SpeechError when the value is missing.
    virtual QString GetStringValue(const QString& valueName) const = 0;
};

// The platform's own settings (the folder of its data, "SDKPath", among them).
inline constexpr char kSpeechSettingsCategory[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech";

class SpObjectTokenCategory {
public:
    // Throws SpeechError when the category does not exist and may not be created.
    void SetId(const QString& id, bool createIfNotExist = false);
    QString Id() const { return id_; }
    // Throws SpeechError when no id has been set.
    std::unique_ptr<ISpeechDataKey> GetDataKey(int location = 0) const;

private:
    QString id_;
};

} // namespace vd::speech::platform

Q_DECLARE_METATYPE(vd::speech::platform::ObjectTokenPtr)

#pragma once

// Voice and audio-output tokens, and the attribute matching used by GetVoices and by the
// voice markup ("Gender=Female;Language=409").

#include "speech/platform/SpeechApi.h"
#include "speech/platform/SynthEngine.h"

#include <vector>

namespace vd::speech::platform::detail {

class VoiceToken : public ObjectToken {
public:
    explicit VoiceToken(EngineVoice voice) : voice_(std::move(voice)) {}
    QString Id() const override { return voice_.engine + QLatin1Char('/') + voice_.name; }
    QString GetDescription(int locale = 0) const override;
    QString GetAttribute(const QString& name) const override;
    const EngineVoice& engineVoice() const { return voice_; }

private:
    EngineVoice voice_;
};

class OutputToken : public ObjectToken {
public:
    OutputToken(QString id, QString description)
        : id_(std::move(id)), description_(std::move(description)) {}
    QString Id() const override { return id_; }
    QString GetDescription(int /*locale*/ = 0) const override { return description_; }
    QString GetAttribute(const QString& name) const override;

private:
    QString id_;
    QString description_;
};

// The voices a voice object may use, in their stable order.
class VoiceCatalog {
public:
    explicit VoiceCatalog(std::vector<ObjectTokenPtr> tokens) : tokens_(std::move(tokens)) {}
    const std::vector<ObjectTokenPtr>& tokens() const { return tokens_; }
    int size() const { return static_cast<int>(tokens_.size()); }
    const EngineVoice& voice(int index) const;
    int indexOf(const ObjectTokenPtr& token) const; // -1 when not ours

    // Indexes of the tokens that have every required attribute, the ones with more optional
    // attributes first (stable otherwise).
    std::vector<int> select(const QString& required, const QString& optional) const;
    // The best token for the attributes, or -1 when none has the required ones.
    int best(const QString& required, const QString& optional) const;

private:
    std::vector<ObjectTokenPtr> tokens_;
};

// Matching of one token against an attribute list.
bool tokenHasAttributes(const ObjectToken& token, const QString& attributes, int* matched);

} // namespace vd::speech::platform::detail

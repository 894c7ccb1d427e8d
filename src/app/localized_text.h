#pragma once

#include <QString>

// One fixed text that the user reads: its key, how many numbered placeholders it takes ({1},
// {2}, {3}) and its text per language code. English is the only language.
class LocalizedText
{
public:
    constexpr LocalizedText(int argumentCount, const char* key, const char* englishText)
        : argumentCount_(argumentCount), key_(key), english_(englishText)
    {
    }

    int argumentCount() const { return argumentCount_; }
    QString key() const { return QString::fromLatin1(key_); }
    // The text for a language code, placeholders unfilled; a language without an entry is a
    // programming error (std::logic_error).
    QString textFor(const QString& languageCode) const;
    // The text for the current locale's language, placeholders unfilled.
    QString raw() const;

private:
    int argumentCount_;
    const char* key_;
    const char* english_;
};

// A text without placeholders: `AppTexts::genericOk()`.
class PlainText final : public LocalizedText
{
public:
    constexpr PlainText(const char* key, const char* englishText) : LocalizedText(0, key, englishText) {}
    QString operator()() const { return raw(); }
};

// A text with {1}: `AppTexts::lastSync(when)`.
class Text1 final : public LocalizedText
{
public:
    constexpr Text1(const char* key, const char* englishText) : LocalizedText(1, key, englishText) {}
    QString operator()(const QString& first) const;
};

// A text with {1}, {2} and {3}, replaced in this order, so an earlier argument that holds a
// later placeholder has it replaced too.
class Text3 final : public LocalizedText
{
public:
    constexpr Text3(const char* key, const char* englishText) : LocalizedText(3, key, englishText) {}
    QString operator()(const QString& first, const QString& second, const QString& third) const;
};

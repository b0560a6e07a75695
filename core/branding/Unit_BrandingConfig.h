#pragma once

#include "json/Unit_JsonValue.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The brand values of this process. They are set once at start-up, before any thread exists, and are
// read-only afterwards, so no lock guards them.
struct TBrandValues {
    QString Product = QStringLiteral("Tavrin");
    QString SigninMethod;
    QString ProductHeader = QStringLiteral("Tavrin Quibo Plus");
    QString Application = QStringLiteral("Tavrin Quibo Plus Configuration Tool");
    QString UsernameIdentifier = QStringLiteral("Email");
    QString WebsiteAddress;
    QString ManualExtension;
    QString WebsiteCaption;
    QString PasswordEncryption = QStringLiteral("none");
    QString FontRegular = QStringLiteral("Segoe UI");
    QString FontBold = QStringLiteral("Segoe UI");

    bool operator==(const TBrandValues&) const = default;
};

// The brand values in force.
const TBrandValues& Brand();
// Replaces all brand values at once; only start-up code and tests call it.
void SetBrand(const TBrandValues& aValues);

// The salt the service puts in front of the hashed configuration. It is a build setting
// (VOX_BRANDING_SALT), so the service's own sentence can be built in without being in the sources.
QString BrandingSalt();

// The error a rejected branding file is raised with.
class EBrandingConfigError : public std::runtime_error {
public:
    explicit EBrandingConfigError(const QString& aMessage)
        : std::runtime_error(aMessage.toStdString())
        , mMessage(aMessage) {}
    const QString& message() const { return mMessage; }

private:
    QString mMessage;
};

class TBrandingConfig {
public:
    // An error text, empty when the file's text is valid with this salt.
    static QString Check(const QString& aJson, const QString& aSalt = BrandingSalt());
    // The same document, as display text, with Hash set to the digest of its Config; how a valid file
    // is made. A text that is not an object with a Config object comes back unchanged.
    static QString UpdateHash(const QString& aJson, const QString& aSalt = BrandingSalt());

    // The form the digest is taken over: compact, file order, number lexemes as read, and only the
    // quotation mark escaped.
    static QString DisplayText(const TJsonValue& aValue);
    // MD5 of the salt and the display text of aConfig as 7-bit bytes, in upper-case hex.
    static QString Digest(const TJsonValue& aConfig, const QString& aSalt);
    // The file's text: in the encoding its byte-order mark names (UTF-8, UTF-16LE, UTF-16BE), else
    // one byte to one character in the Windows-1252 code page the service writes these files in.
    static QString DecodeFileText(const QByteArray& aBytes);
    // Product names folders, settings files and socket paths, so it must be one harmless path
    // component.
    static bool IsSafeProduct(const QString& aProduct);
    // The brand values of a checked file applied over aBase.
    static TBrandValues Apply(const TJsonValue& aConfig, const TBrandValues& aBase);
};

// Reads, checks and applies the file beside the executable. A missing file changes nothing; an
// invalid one changes nothing and raises EBrandingConfigError with the error text.
void LoadBrandingConfig();
// The same for a given file and salt.
void LoadBrandingConfigFile(const QString& aFileName, const QString& aSalt = BrandingSalt());

/*
 * Sends one translation or transliteration GET at a time and reports the result as answered() or
 * failed(), never as a return value. request() drops any pending reply, gives the new request the
 * next number in m_last, checks the address and builds the URL. finished() ignores any reply that
 * is not the current one, so only the newest request reports. ParseReply reads the status and text
 * from the JSON body and decodes character references in it.
 */
#include "services/LanguageService.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace mirevo {

namespace {

// A function-local static shared by all clients; each client copies it when constructed, so a
// later change reaches only clients made afterwards.
QString &defaultBase()
{
    static QString base;
    return base;
}

// Only the name localhost or a literal loopback address counts, because QHostAddress parses
// literals only and gives null for other names.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The services answer with HTML character references in their text
// ("l&#39;eau").
QString decodeCharacterReferences(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), u'&'},  {QStringLiteral("lt"), u'<'},   {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'}, {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A reference counts only when its semicolon lies within ten characters of the ampersand;
        // "&#x1F600;" (8 apart) decodes, while a stray "&" far from any semicolon is copied.
        const qsizetype semi = text.at(i) == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semi < 0 || semi - i > 10) {
            out += text.at(i);
            continue;
        }
        const QString ref = text.mid(i + 1, semi - i - 1);
        bool ok = false;
        uint code = 0;
        // "#x27" reads as hex and "#39" as decimal; a failed parse leaves ok false, and the named
        // table is tried next.
        if (ref.startsWith(u'#'))
            code = ref.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? ref.mid(2).toUInt(&ok, 16)
                                                                             : ref.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            // A code point above U+FFFF needs two UTF-16 units, so it is built with fromUcs4
            // rather than as one QChar.
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            i = semi;
        } else if (named.contains(ref)) {
            out += named.value(ref);
            i = semi;
        } else {
            // An unknown name such as "&foo;" stays as written: only the ampersand is copied here,
            // and the rest follows one character at a time.
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

void LanguageService::setDefaultBaseAddress(const QString &address)
{
    defaultBase() = address.trimmed();
}

QString LanguageService::defaultBaseAddress()
{
    return defaultBase();
}

LanguageService::LanguageService(QObject *parent)
    : QObject(parent), m_base(defaultBase()), m_network(new QNetworkAccessManager(this))
{
}

LanguageService::~LanguageService()
{
    // Drops any pending reply so it can no longer call finished() on this object.
    cancel();
}

QString LanguageService::addressProblem() const
{
    if (m_base.isEmpty())
        return NotSetUpText();
    // StrictMode rejects a malformed address rather than guessing; an address without a host is
    // also refused.
    const QUrl url(m_base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The translation service address is not valid: %1").arg(m_base);
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    return QStringLiteral("The translation service address must begin with https://: %1").arg(m_base);
}

QByteArray LanguageService::EncodeText(const QString &text)
{
    static const QByteArray keep = "*-./:=?@_";
    QByteArray out;
    // Bytes above 0x7F come from multi-byte UTF-8 and are always escaped, so "é" gives %C3%A9.
    for (const char ch : text.toUtf8()) {
        const auto c = uchar(ch);
        // Digits go as they are: a URL is normalised to that before it is sent.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || keep.contains(char(c)))
            out += char(c);
        else
            out += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

QUrl LanguageService::requestUrl(Kind kind, const QString &text, const QString &from, const QString &to) const
{
    QByteArray base = m_base.toUtf8();
    while (base.endsWith('/'))
        base.chop(1);
    const QByteArray path = kind == Translate ? "/ajax/services/language/translate"
                                              : "/ajax/services/language/transliterate";
    // The pair goes as the service expects it, its bar encoded for the URL.
    const QByteArray query = "?v=1.0&q=" + EncodeText(text) + "&langpair=" + EncodeText(from) + "%7C" + EncodeText(to);
    // The query is already percent-encoded, and fromEncoded takes the bytes as they are.
    return QUrl::fromEncoded(base + path + query, QUrl::StrictMode);
}

quint64 LanguageService::request(Kind kind, const QString &text, const QString &from, const QString &to)
{
    // Each new request drops the previous one, so at most one reply is live.
    cancel();
    // Pre-increment from 0 means the first number is 1, so 0 never names a request.
    const quint64 number = ++m_last;
    const QString problem = addressProblem();
    if (!problem.isEmpty()) {
        // The failure is deferred so the caller has the number before it arrives; the m_last check
        // drops it when a newer request came first.
        QTimer::singleShot(0, this, [this, number, problem] {
            if (number == m_last)
                emit failed(number, problem);
        });
        return number;
    }
    QNetworkRequest req(requestUrl(kind, text, from, to));
    req.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    if (!m_referer.isEmpty())
        req.setRawHeader("Referer", m_referer);
    req.setTransferTimeout(m_timeLimitMs);
    QNetworkReply *reply = m_network->get(req);
    m_reply = reply;
    // Capturing the reply and its number lets finished() tell a stale reply from the current one.
    connect(reply, &QNetworkReply::finished, this, [this, reply, number, kind] { finished(reply, number, kind); });
    return number;
}

void LanguageService::cancel()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Disconnecting before abort() keeps the dropped request's finished() from running.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void LanguageService::finished(QNetworkReply *reply, quint64 number, Kind kind)
{
    // Every reply that reaches here is released, whether or not it still counts.
    reply->deleteLater();
    // An answer for an older number is ignored, so it cannot overtake a newer request.
    if (reply != m_reply || number != m_last)
        return;
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transport error or any HTTP status other than 200 gives the generic message, and the body
    // is not read.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        emit failed(number, NoAnswerText());
        return;
    }
    const Answer answer = ParseReply(kind, reply->readAll());
    if (answer.ok)
        emit answered(number, answer.text);
    else
        emit failed(number, answer.error);
}

LanguageService::Answer LanguageService::ParseReply(Kind kind, const QByteArray &body)
{
    Answer a;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        a.error = NoAnswerText();
        return a;
    }
    const QJsonObject root = doc.object();
    const QJsonValue statusValue = root.value(QLatin1String("responseStatus"));
    // responseStatus may be 200 or "200", and both read as 200; a missing value reads as 0 and
    // fails.
    const int status = statusValue.isString() ? statusValue.toString().trimmed().toInt() : statusValue.toInt();
    if (status != 200) {
        QString details = root.value(QLatin1String("responseDetails")).toString().trimmed();
        // Without details, the message names the raw status, for example "status 403".
        if (details.isEmpty())
            details = QStringLiteral("status %1").arg(statusValue.isString() ? statusValue.toString()
                                                                             : QString::number(statusValue.toInt()));
        a.error = QStringLiteral("The translation service reported an error: %1").arg(decodeCharacterReferences(details));
        return a;
    }
    const QJsonObject data = root.value(QLatin1String("responseData")).toObject();
    QJsonValue text;
    if (kind == Translate) {
        text = data.value(QLatin1String("translatedText"));
    } else {
        const QJsonArray results = data.value(QLatin1String("transliterations")).toArray();
        // Only the first word of the first transliteration counts; an empty list leaves text
        // undefined, which fails below.
        const QJsonArray words = results.isEmpty()
            ? QJsonArray()
            : results.first().toObject().value(QLatin1String("transliteratedWords")).toArray();
        if (!words.isEmpty())
            text = words.first();
    }
    // A missing, null or non-string value gives the generic no-answer message.
    if (!text.isString()) {
        a.error = NoAnswerText();
        return a;
    }
    a.ok = true;
    a.text = decodeCharacterReferences(text.toString());
    return a;
}

} // namespace mirevo

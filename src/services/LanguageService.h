#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QNetworkReply>
#include <QUrl>

class QNetworkAccessManager;

namespace mirevo {

// Client of the online translation and transliteration service:
//   GET <base>/ajax/services/language/translate?v=1.0&q=<text>&langpair=<from>|<to>
//   GET <base>/ajax/services/language/transliterate?... (the same query)
// answered with JSON: {"responseData": {"translatedText": "..."}, "responseStatus": 200}
// or, for a transliteration, responseData.transliterations[0].transliteratedWords
// (the first candidate counts). One request at a time: a new one cancels
// the pending one, whose answer then never arrives.
class LanguageService : public QObject {
    Q_OBJECT
public:
    enum Kind { Translate, Transliterate };
    static constexpr int DefaultTimeLimitMs = 15000;

    // The address new clients use (settings row 124).
    static void setDefaultBaseAddress(const QString &address);
    static QString defaultBaseAddress();

    explicit LanguageService(QObject *parent = nullptr);
    ~LanguageService() override;

    void setBaseAddress(const QString &address) { m_base = address.trimmed(); }
    QString baseAddress() const { return m_base; }
    void setUserAgent(const QByteArray &agent) { m_userAgent = agent; }
    void setReferer(const QByteArray &referer) { m_referer = referer; }
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

    // Why no request can go out (no address; an address that is neither
    // https nor http to this machine); empty when requests can go.
    QString addressProblem() const;

    // UTF-8, every byte percent-encoded (two upper-case digits) except
    // * - . / : = ? @ A-Z _ a-z 0-9.
    static QByteArray EncodeText(const QString &text);
    QUrl requestUrl(Kind kind, const QString &text, const QString &from, const QString &to) const;

    // Sends a request and returns its number (never 0). When it can't go
    // out, failed() follows from the event loop with the reason.
    quint64 request(Kind kind, const QString &text, const QString &from, const QString &to);
    quint64 translate(const QString &text, const QString &from, const QString &to)
    {
        return request(Translate, text, from, to);
    }
    quint64 transliterate(const QString &text, const QString &from, const QString &to)
    {
        return request(Transliterate, text, from, to);
    }
    // Drops the pending request; its answer never arrives.
    void cancel();
    bool busy() const { return m_reply != nullptr; }

    struct Answer {
        bool ok = false;
        QString text;  // the translation or the first candidate
        QString error; // why not, when not ok
    };
    // Reads a reply body (HTML character references in the answer decoded).
    static Answer ParseReply(Kind kind, const QByteArray &body);

    static QString NoAnswerText() { return QStringLiteral("No answer from the translation service"); }
    static QString NotSetUpText() { return QStringLiteral("No translation service is set up"); }

signals:
    void answered(quint64 request, const QString &text);
    void failed(quint64 request, const QString &reason);

private:
    void finished(QNetworkReply *reply, quint64 number, Kind kind);

    QString m_base;
    QByteArray m_userAgent = "Translate with Google";
    QByteArray m_referer;
    int m_timeLimitMs = DefaultTimeLimitMs;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    quint64 m_last = 0;
};

} // namespace mirevo

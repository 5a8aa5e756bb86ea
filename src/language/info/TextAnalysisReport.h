#pragma once
#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

namespace mirevo {

// The text-analysis service's XML reply laid out as the Information pane's
// report grid: rows of 12 columns, row and column 0 left empty, titles and
// column headers in bold rows.
struct AnalysisReport {
    static constexpr int Columns = 12;
    QList<QStringList> rows;
    QList<int> headerRows;

    QString cell(int row, int column) const
    {
        return row < rows.size() && column < Columns ? rows[row][column] : QString();
    }
    bool isHeader(int row) const { return headerRows.contains(row); }
};

// Drops every number character and every "." and trims: a node holding a
// score and a name keeps only the name.
QString CleanAnalysisValue(const QString &value);

// The reply as XML: an empty reply, one larger than MaxReplyBytes, one with
// a document type declaration, or one that is not well-formed fails with
// the reason in error. Line breaks are normalised first.
struct ParsedAnalysis {
    QDomDocument xml;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
inline constexpr qint64 MaxReplyBytes = 4 * 1024 * 1024;
ParsedAnalysis ParseAnalysisReply(const QByteArray &reply);

AnalysisReport BuildAnalysisReport(const QDomDocument &xml);

} // namespace mirevo

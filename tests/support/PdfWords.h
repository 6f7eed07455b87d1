/*
 * Runs poppler's command-line tools on a PDF and turns what they print into pages of placed words
 * and a title, so that a test can check a printout's text and layout. ReadPdfWords cuts the output
 * page by page into PdfPage objects, whose searches go through the words in the order poppler gave
 * them.
 */
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

// Words of a PDF as poppler reads them back, in points from the page's
// top-left corner.
struct PdfWord
{
    QString text;
    double xMin, yMin, xMax, yMax;
};

struct PdfPage
{
    QSizeF size; // points
    QList<PdfWord> words;

    QList<PdfWord> matching(const QString& text) const
    {
        QList<PdfWord> found;
        for (const PdfWord& word : words) {
            if (word.text == text)
                found.append(word);
        }
        return found;
    }
    // Looks inside one word at a time, so a part that spans two words is not found.
    bool contains(const QString& part) const
    {
        for (const PdfWord& word : words) {
            if (word.text.contains(part))
                return true;
        }
        return false;
    }
};

// Turns millimetres into points: 210 mm * 72 / 25.4 is about 595.3.
constexpr double PointsPerMm = 72.0 / 25.4;

inline QString XmlUnescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // The ampersand goes last: the escaped text &amp;lt; has to end as &lt;, and replacing the
    // ampersand first would turn it into a bare < sign.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The pages of `pdfPath`, read with `pdftotext -bbox`. Empty when poppler
// fails; the caller checks the page count.
inline QList<PdfPage> ReadPdfWords(const QString& pdfPath)
{
    QProcess poppler;
    poppler.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // waitForFinished also returns false when the program cannot be started, so a machine without
    // poppler ends here too.
    if (!poppler.waitForFinished(30000) || poppler.exitStatus() != QProcess::NormalExit ||
        poppler.exitCode() != 0)
        return {};
    const QString xhtml = QString::fromUtf8(poppler.readAllStandardOutput());

    static const QRegularExpression pageTag(
        QString::fromLatin1(R"x(<page width="([\d.]+)" height="([\d.]+)">)x"));
    // Reading up to the next < takes the whole word, since that sign is escaped inside the text.
    static const QRegularExpression wordTag(QString::fromLatin1(
        R"x(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)x"));

    QList<PdfPage> pages;
    // The piece after the last closing tag has no page tag and is skipped. A page without words is
    // still added, which keeps the page count right.
    for (const QString& chunk : xhtml.split(QStringLiteral("</page>"))) {
        const auto page = pageTag.match(chunk);
        if (!page.hasMatch())
            continue;
        PdfPage read;
        read.size = QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
        for (auto it = wordTag.globalMatch(chunk); it.hasNext();) {
            const auto word = it.next();
            read.words.append({XmlUnescape(word.captured(5)), word.captured(1).toDouble(),
                               word.captured(2).toDouble(), word.captured(3).toDouble(),
                               word.captured(4).toDouble()});
        }
        pages.append(read);
    }
    return pages;
}

// The document's title as poppler reads it; empty when it has none.
inline QString PdfTitle(const QString& pdfPath)
{
    QProcess poppler;
    poppler.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!poppler.waitForFinished(30000) || poppler.exitCode() != 0)
        return {};
    for (const QString& line : QString::fromUtf8(poppler.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Title:")))
            return line.mid(6).trimmed();
    return {};
}

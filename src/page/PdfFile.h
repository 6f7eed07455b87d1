#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>

class QIODevice;

// A PDF that could not be saved, told as the user needs it: what failed and
// where, in Italian, ready for a message dialog.
class PdfSaveError : public std::runtime_error
{
public:
    explicit PdfSaveError(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Writes the PDF that `write` produces to fileName, whole or not at all: a
// failure leaves any file of that name as it was and throws PdfSaveError.
void SavePdfFile(const QString& fileName, const std::function<void(QIODevice&)>& write);

// The name "Salva PDF..." proposes: bollettino-<account>-<date>.pdf in the
// given folder, the account's letters and digits only.
QString ProposedPdfName(const QString& folder, const QString& account, QDate date);

// The PDF's title: the form and, when there is one, the account.
QString SlipPdfTitle(const QString& account);

// A PDF written to its end. A full disk leaves it short of its closing mark
// (or empty), and the print system's PDF writer does not say so.
bool IsWholePdf(const QString& fileName);

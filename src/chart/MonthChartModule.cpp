// The module itself: the chart drawn by Qt Charts.
#include "chart/MonthChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace {

class ChartsMonthChart final : public MonthChart
{
public:
    explicit ChartsMonthChart(QWidget* parent) : view_(new QChartView(parent))
    {
        view_->setRenderHint(QPainter::Antialiasing);
    }

    QWidget* view() override { return view_; }

    // Builds a fresh chart each time instead of editing the one on screen, so no bars or axes
    // carry over.
    void showMonths(const QString& title, const QStringList& months,
                    const QList<double>& euros) override
    {
        auto* chart = new QChart;
        chart->setTitle(title);
        chart->legend()->hide();
        auto* set = new QBarSet(QStringLiteral("Somma"));
        double most = 0;
        for (double euro : euros) {
            *set << euro;
            most = std::max(most, euro);
        }
        auto* series = new QBarSeries;
        series->append(set);
        chart->addSeries(series);
        auto* axisX = new QBarCategoryAxis;
        axisX->append(months);
        // An axis can be attached to a series only once both belong to the same chart.
        chart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        auto* axisY = new QValueAxis;
        // Leaves a tenth of headroom: a highest sum of 200 gives 0 to 220. With no sum above zero
        // the range is 0 to 1, so it is never empty.
        axisY->setRange(0, most > 0 ? most * 1.1 : 1);
        axisY->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
        // setChart gives up ownership of the previous chart, so it is deleted here, after the
        // swap.
        QChart* old = view_->chart();
        view_->setChart(chart);
        delete old;
    }

    void render(QPainter& painter, const QRect& place) override
    {
        QChart* chart = view_->chart();
        const QSizeF shown = chart->size();
        // Always 900 units wide, with the height following place: 1800 by 1200 gives 900 by 600.
        const QSizeF paper(900, 900.0 * place.height() / place.width());
        chart->resize(paper);
        chart->scene()->render(&painter, place, QRectF(chart->pos(), paper));
        // Gives the on-screen chart its size back.
        chart->resize(shown);
    }

private:
    QChartView* view_;
};

} // namespace

// C linkage keeps the name unmangled for the loader's lookup by MonthChartEntry.
extern "C" Q_DECL_EXPORT MonthChart* ch8bisMakeMonthChart(QWidget* parent)
{
    return new ChartsMonthChart(parent);
}

#pragma once

#include <QListView>

// The list of saved slips. With no line chosen, the first arrow key chooses
// the first line, as a system list box does, not the line after it.
class SlipListView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once

#include "UI/Main/PageScrollArea.h"

class QVBoxLayout;

// The scrolling page container: one column of the page's children, 16
// points below the top and 28 above the bottom, fading at both edges.
class MainGlassPage : public PageScrollArea
{
    Q_OBJECT

public:
    explicit MainGlassPage(int spacing, QWidget *parent = nullptr);

    void addWidget(QWidget *child);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};

// The page of a section whose screen is not built yet: its title alone.
class PagePlaceholder : public MainGlassPage
{
    Q_OBJECT

public:
    PagePlaceholder(const QString &symbol, const QString &title, QWidget *parent = nullptr);
};

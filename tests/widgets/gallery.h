#pragma once
// Renders components into PNG sheets for people to look at: under $QUILTA_GALLERY_DIR when set,
// else in a temporary directory that the test removes.
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace quilta::test {

class Gallery {
public:
    Gallery() {
        const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
        if (!env.isEmpty()) {
            dir_ = env;
            QDir().mkpath(dir_);
        } else {
            temp_ = std::make_unique<QTemporaryDir>();
            dir_ = temp_->path();
        }
    }

    QString dir() const { return dir_; }

    // Saves a widget as it is drawn now; answers the file written.
    QString save(QWidget* widget, const QString& name) {
        QCoreApplication::processEvents();
        const QString path = dir_ + QLatin1Char('/') + name + QStringLiteral(".png");
        const QPixmap pm = widget->grab();
        if (!pm.save(path)) qWarning() << "cannot write" << path;
        written_.append(path);
        return path;
    }

    const QStringList& written() const { return written_; }

private:
    QString dir_;
    std::unique_ptr<QTemporaryDir> temp_;
    QStringList written_;
};

// A white sheet of labelled rows: each row a caption and one or more components side by side.
class Sheet : public QWidget {
public:
    explicit Sheet(int width = 720) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(20, 16, 20, 20);
        layout_->setSpacing(6);
        setFixedWidth(width);
    }

    void caption(const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFont(uiFont(11, 600));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(0x94, 0x3A, 0x6E));
        label->setPalette(pal);
        layout_->addSpacing(8);
        layout_->addWidget(label);
    }

    // Components in one row, left-aligned, `gap` apart, centred vertically.
    void row(const QList<QWidget*>& widgets, int gap = 14) {
        auto* box = new QHBoxLayout;
        box->setSpacing(gap);
        for (QWidget* w : widgets) box->addWidget(w, 0, Qt::AlignVCenter);
        box->addStretch(1);
        layout_->addLayout(box);
    }

    void full(QWidget* widget) { layout_->addWidget(widget); }

    void finish() {
        show();
        QCoreApplication::processEvents();
        const int h = layout_->hasHeightForWidth() ? layout_->totalHeightForWidth(width()) : layout_->totalSizeHint().height();
        setFixedHeight(std::max(h, layout_->totalMinimumSize().height()));
        QCoreApplication::processEvents();
    }

private:
    QVBoxLayout* layout_;
};

}  // namespace quilta::test

#pragma once

#include <QProxyStyle>

// The platform's style, with one change: the pictures of the menu bar's and
// the tool bars' extension buttons are read when a button is first drawn.
// Every bar makes its extension button when it is made, and the style reads
// those pictures with image format detection, which loads the list of image
// plugins; the buttons show only when a bar is too narrow for its entries.
class TProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap APixmap, const QStyleOption *AOption = nullptr,
                       const QWidget *AWidget = nullptr) const override;
};

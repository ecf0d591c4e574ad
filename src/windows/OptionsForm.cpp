/*
 * The options window edits the work file's configuration. Each check box is tied, through a member
 * pointer kept in FOptionBoxes, to a yes/no string parameter, and the window adds the port, baud
 * rate, language and work folder. UpdateContent copies the configuration into the widgets with
 * FUpdateState set, so the widgets' own signals are not taken as changes. A user's edit emits
 * OptionsChanged or LanguageChanged, which go on to the shell context, and Grab writes the widgets
 * back into the configuration. UpdateResources sets every caption in the current language,
 * rebuilds the language list and then calls UpdateContent.
 */
#include "windows/OptionsForm.h"

#include "widgets/Accelerators.h"
#include "shell/icons/ActionIcons.h"
#include "model/Configuration.h"
#include "l10n/LanguageFlags.h"
#include "shell/ShellContext.h"
#include "shell/ProfilesMenu.h"
#include "l10n/Resources.h"
#include "serial/SerialPortList.h"
#include "shell/ShellDialogs.h"
#include "widgets/ToolWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An item's text is what Grab stores as the baud rate and what UpdateContent looks up with
// findText, so these strings must match the parameter's values.
const QString BaudRates[] = {QStringLiteral("1200 bps"), QStringLiteral("9600 bps")};

// A language of the list: its flag, stretched to the item's height, and its
// name beside it, centred vertically.
// The language list: each language's flag at its own size, then its name.
class TLanguageItemDelegate : public TListItemDelegate {
public:
    using TListItemDelegate::TListItemDelegate;

    // The style draws only the item's background and selection, with the text and icon removed.
    // The flag and the name are then painted by hand, so the flag is not forced into the combo
    // box's icon size.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AnOption, const QModelIndex &AnIndex) const override
    {
        QStyleOptionViewItem option = AnOption;
        initStyleOption(&option, AnIndex);
        const QString text = option.text;
        option.text.clear();
        option.icon = QIcon();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);

        // Padding insets the content on both sides.
        const QRect rect = AnOption.rect.adjusted(Padding, 0, -Padding, 0);
        int textLeft = rect.left();
        if (const QImage *flag = Flag(AnIndex)) {
            // The flag keeps its own width; its height is capped at the item's height, and the
            // flag is centred vertically.
            const QSize size = flag->size().boundedTo(QSize(flag->width(), rect.height()));
            APainter->drawImage(QRect(QPoint(rect.left(), rect.center().y() - size.height() / 2), size), *flag);
            // The name starts two paddings after the flag, or at the left edge when the row has no
            // flag.
            textLeft += size.width() + 2 * Padding;
        }
        APainter->save();
        // The pen follows the selection state, because the text is drawn by hand and not by the
        // style.
        APainter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        APainter->drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, text);
        APainter->restore();
    }

    // Width is padding, flag, two paddings, text and padding. A 32×16 flag with text 50 pixels
    // wide gives 82 plus four Paddings; height is the taller of the two plus two Paddings.
    QSize sizeHint(const QStyleOptionViewItem &AnOption, const QModelIndex &AnIndex) const override
    {
        const QSize flag = Flag(AnIndex) ? Flag(AnIndex)->size() : QSize();
        const QSize text = AnOption.fontMetrics.size(Qt::TextSingleLine, AnIndex.data().toString());
        return {Padding + flag.width() + 2 * Padding + text.width() + Padding,
                std::max(flag.height(), text.height()) + 2 * Padding};
    }

private:
    // Gives null for rows past LanguageCount or with a null image, so those rows get a name only.
    static const QImage *Flag(const QModelIndex &AnIndex)
    {
        const int row = AnIndex.row();
        return row >= 0 && row < LanguageCount && !LanguageFlag[row].isNull() ? &LanguageFlag[row] : nullptr;
    }
};

} // namespace

// The path can only be chosen or cleared with the buttons, never typed. The tooltip follows the
// text, so the whole path is shown on hover even when the field shortens it.
TPathEdit::TPathEdit(QWidget *AParent) : QLineEdit(AParent)
{
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &AText) { setToolTip(AText); });
}

QString TPathEdit::ShownText() const
{
    // The path is elided in the middle, so its start and its last folder both stay visible.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

QRect TPathEdit::TextRect() const
{
    QStyleOptionFrame Option;
    initStyleOption(&Option);
    // The margins QLineEdit itself keeps around its text.
    return style()->subElementRect(QStyle::SE_LineEditContents, &Option, this).adjusted(2, 0, -2, 0);
}

bool TPathEdit::event(QEvent *AnEvent)
{
    // The whole path while selecting in it, the shortened one once left.
    if (AnEvent->type() == QEvent::FocusIn || AnEvent->type() == QEvent::FocusOut)
        update();
    return QLineEdit::event(AnEvent);
}

// With focus, QLineEdit paints the full text so it can be selected. Without focus, the frame is
// drawn and the elided text is painted over it, in the disabled colour when the edit is disabled.
void TPathEdit::paintEvent(QPaintEvent *AnEvent)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(AnEvent);
        return;
    }
    QPainter Painter(this);
    QStyleOptionFrame Option;
    initStyleOption(&Option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Option, &Painter, this);
    Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    Painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, ShownText());
}

// The tooltip follows the current text, so a port name shortened in the field can still be read
// whole.
TDropDownComboBox::TDropDownComboBox(QWidget *AParent) : QComboBox(AParent)
{
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &AText) { setToolTip(AText); });
}

// DropDown is emitted before the popup opens, so a connected slot can refill the list and the
// popup shows the fresh entries.
void TDropDownComboBox::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}

QString TDropDownComboBox::ShownText() const
{
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    const QRect Field = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    // Eliding on the left keeps the end of a long port name visible; 4 pixels are left as a margin
    // inside the edit field.
    return fontMetrics().elidedText(currentText(), Qt::ElideLeft, Field.width() - 4);
}

// The frame and arrow are drawn first, then the label with the elided text in place of the full
// current text.
void TDropDownComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter Painter(this);
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
    Option.currentText = ShownText();
    Painter.drawControl(QStyle::CE_ComboBoxLabel, Option);
}

// Every box created here is recorded with its parameter. UpdateContent and Grab go through
// FOptionBoxes in this order, and the constructor connects each entry's toggled signal. The box
// gets its parent only when a layout places it.
QCheckBox *TOptionsForm::AddCheckBox(const char *AName, TStringParameter *TConfiguration::*AnOption)
{
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(AName));
    FOptionBoxes.push_back({box, AnOption});
    return box;
}

TOptionsForm::TOptionsForm(TShellContext &AContext)
    : TChildForm(AContext, cfOptions, AContext.WorkConfiguration().OptionsFormLeft,
                 AContext.WorkConfiguration().OptionsFormTop),
      FConfiguration(AContext.WorkConfiguration())
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowIcon(ActionIcon(16));
    auto *content = new QWidget;

    ToolBar = new QToolBar(content);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(32, 32));
    // CreateProfilesMenu fills this menu at the end of the constructor, and the destructor passes
    // it to DestroyProfilesMenu.
    ProfilesPopupMenu = new QMenu(this);
    ProfilesPopupMenu->setObjectName(QStringLiteral("ProfilesPopupMenu"));
    ProfilesToolButton = new QToolButton(content);
    ProfilesToolButton->setObjectName(QStringLiteral("ProfilesToolButton"));
    ProfilesToolButton->setIcon(ActionIcon(10));
    ProfilesToolButton->setIconSize(QSize(32, 32));
    ProfilesToolButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ProfilesToolButton->setMenu(ProfilesPopupMenu);
    // InstantPopup opens the menu on any click, because the button has no action of its own.
    ProfilesToolButton->setPopupMode(QToolButton::InstantPopup);
    // The toolbar shows the shell context's shared commands, so their state and handling stay with
    // the context.
    ToolBar->addAction(Context().Command(ciSaveToFile));
    ToolBar->addSeparator();
    ToolBar->addWidget(ProfilesToolButton);
    ToolBar->addSeparator();
    ToolBar->addAction(Context().Command(ciHelpOptions));
    ToolBar->addSeparator();
    ToolBar->addAction(Context().Command(ciFormExit));

    // Each group box gets an object name and its layout; UpdateResources later sets the titles.
    const auto group = [content](const char *AName, QLayout *ALayout) {
        auto *box = new QGroupBox(content);
        box->setObjectName(QLatin1String(AName));
        box->setLayout(ALayout);
        return box;
    };

    auto *permissions = new QVBoxLayout;
    // Each assignment in the list both keeps the box in its member and registers it in
    // FOptionBoxes, and the loop then lays the boxes out in that order.
    for (QCheckBox *box :
         {PermissionAnalogOutputSelectionCheckBox = AddCheckBox("PermissionAnalogOutputSelectionCheckBox",
                                                                &TConfiguration::AnalogOutputSelectionEnabled),
          PermissionAnalogInputSelectionCheckBox = AddCheckBox("PermissionAnalogInputSelectionCheckBox",
                                                               &TConfiguration::AnalogInputSelectionEnabled),
          PermissionLinearAnalogInputCheckBox =
              AddCheckBox("PermissionLinearAnalogInputCheckBox", &TConfiguration::LinearAnalogInputEnabled),
          PermissionManualModeCheckBox =
              AddCheckBox("PermissionManualModeCheckBox", &TConfiguration::ManualModeEnabled),
          PermissionCalibrationCheckBox =
              AddCheckBox("PermissionCalibrationCheckBox", &TConfiguration::CalibrationEnabled),
          PermissionFineAdjustmentCheckBox =
              AddCheckBox("PermissionFineAdjustmentCheckBox", &TConfiguration::FineAdjustmentEnabled),
          PermissionCheckNewerVersionCheckBox =
              AddCheckBox("PermissionCheckNewerVersionCheckBox", &TConfiguration::CheckNewerVersionEnabled)})
        permissions->addWidget(box);
    permissions->addStretch();
    PermissionGroupBox = group("PermissionGroupBox", permissions);

    auto *suppress = new QVBoxLayout;
    for (QCheckBox *box :
         {SuppressCalibrationConfirmCheckBox = AddCheckBox("SuppressCalibrationConfirmCheckBox",
                                                           &TConfiguration::SuppressCalibrationConfirmation),
          SuppressFileLoadConfirmCheckBox = AddCheckBox("SuppressFileLoadConfirmCheckBox",
                                                        &TConfiguration::SuppressFileLoadChangeConfirmation),
          SuppressTransmitterLoadCheckBox = AddCheckBox("SuppressTransmitterLoadCheckBox",
                                                        &TConfiguration::SuppressTransmitterLoadChangeConfirmation),
          SuppressDefaultsConfirmationCheckBox =
              AddCheckBox("SuppressDefaultsConfirmationCheckBox", &TConfiguration::SuppressDefaultsConfirmation),
          SuppressInDataAcquisitionCheckBox =
              AddCheckBox("SuppressInDataAcquisitionCheckBox", &TConfiguration::SuppressInDataAcquisition)})
        suppress->addWidget(box);
    suppress->addStretch();
    SuppressGroupBox = group("SuppressGroupBox", suppress);

    auto *exit = new QHBoxLayout;
    WorkFileCheckBox = AddCheckBox("WorkFileCheckBox", &TConfiguration::KeepWorkFile);
    AutoSaveCheckBox = AddCheckBox("AutoSaveCheckBox", &TConfiguration::KeepChanges);
    exit->addWidget(WorkFileCheckBox, 1);
    exit->addWidget(AutoSaveCheckBox, 1);
    ExitGroupBox = group("ExitGroupBox", exit);

    auto *communication = new QGridLayout;
    PortLabel = new QLabel;
    PortLabel->setObjectName(QStringLiteral("PortLabel"));
    PortComboBox = new TDropDownComboBox;
    PortComboBox->setObjectName(QStringLiteral("PortComboBox"));
    PortComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for most of a port's name, such as "FT232R USB UART - /dev/ttyUSB0 (COM33)".
    PortComboBox->setMinimumContentsLength(20);
    BaudRateLabel = new QLabel;
    BaudRateLabel->setObjectName(QStringLiteral("BaudRateLabel"));
    BaudRateComboBox = new QComboBox;
    BaudRateComboBox->setObjectName(QStringLiteral("BaudRateComboBox"));
    for (const QString &rate : BaudRates)
        BaudRateComboBox->addItem(rate);
    // UseDOSNames is an option box like the rest, but it gets its own handler below.
    UseDOSNamesCheckBox = AddCheckBox("UseDOSNamesCheckBox", &TConfiguration::UseDOSNames);
    communication->addWidget(PortLabel, 0, 0);
    communication->addWidget(PortComboBox, 0, 1);
    communication->addWidget(BaudRateLabel, 1, 0);
    communication->addWidget(BaudRateComboBox, 1, 1);
    communication->addWidget(UseDOSNamesCheckBox, 2, 0, 1, 2);
    communication->setColumnStretch(1, 1);
    communication->setRowStretch(3, 1);
    CommunicationGroupBox = group("CommunicationGroupBox", communication);

    auto *language = new QGridLayout;
    LanguageLabel = new QLabel;
    LanguageLabel->setObjectName(QStringLiteral("LanguageLabel"));
    LanguageComboBox = new QComboBox;
    LanguageComboBox->setObjectName(QStringLiteral("LanguageComboBox"));
    LanguageComboBox->setItemDelegate(new TLanguageItemDelegate(LanguageComboBox));
    LanguageComboBox->setIconSize(QSize(32, 16));
    language->addWidget(LanguageLabel, 0, 0);
    language->addWidget(LanguageComboBox, 0, 1);
    language->setColumnStretch(1, 1);
    language->setRowStretch(1, 1);
    LanguageGroupBox = group("LanguageGroupBox", language);

    auto *workDirectory = new QHBoxLayout;
    WorkFolderEdit = new TPathEdit;
    WorkFolderEdit->setObjectName(QStringLiteral("WorkFolderEdit"));
    // The "&" gives this button an accelerator key.
    WorkFolderButton = new QPushButton(QStringLiteral("&..."));
    WorkFolderButton->setObjectName(QStringLiteral("WorkFolderButton"));
    // No accelerator: Alt+X ends the program, and a stray key must not clear
    // the folder.
    ClearWorkFolderButton = new QPushButton(QStringLiteral("x"));
    ClearWorkFolderButton->setObjectName(QStringLiteral("ClearWorkFolderButton"));
    // Both buttons get the same fixed width: the width of "..." plus 24.
    for (QPushButton *button : {WorkFolderButton, ClearWorkFolderButton})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    workDirectory->addWidget(WorkFolderEdit, 1);
    workDirectory->addWidget(WorkFolderButton);
    workDirectory->addWidget(ClearWorkFolderButton);
    WorkDirectoryGroupBox = group("WorkDirectoryGroupBox", workDirectory);

    PortLabel->setBuddy(PortComboBox);
    BaudRateLabel->setBuddy(BaudRateComboBox);
    LanguageLabel->setBuddy(LanguageComboBox);

    // FGroups is kept so that UpdateResources can set the columns' minimum widths once captions
    // change.
    auto *grid = FGroups = new QGridLayout;
    grid->setContentsMargins(8, 4, 8, 8);
    grid->addWidget(PermissionGroupBox, 0, 0);
    grid->addWidget(SuppressGroupBox, 0, 1);
    grid->addWidget(ExitGroupBox, 1, 0, 1, 2);
    grid->addWidget(CommunicationGroupBox, 2, 0);
    grid->addWidget(LanguageGroupBox, 2, 1);
    grid->addWidget(WorkDirectoryGroupBox, 3, 0, 1, 2);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addLayout(grid);
    setWidget(content);
    FitToolWindow(this);

    // toggled also fires when UpdateContent calls setChecked, which is why CheckBoxClick checks
    // FUpdateState.
    for (const TOptionBox &option : FOptionBoxes)
        if (option.Box != UseDOSNamesCheckBox)
            connect(option.Box, &QCheckBox::toggled, this, &TOptionsForm::CheckBoxClick);
    connect(UseDOSNamesCheckBox, &QCheckBox::toggled, this, &TOptionsForm::UseDOSNamesCheckBoxClick);
    // Only the user's choices count: refilling the lists is no change.
    connect(PortComboBox, &QComboBox::activated, this, &TOptionsForm::CheckBoxClick);
    connect(BaudRateComboBox, &QComboBox::activated, this, &TOptionsForm::CheckBoxClick);
    connect(LanguageComboBox, &QComboBox::activated, this, &TOptionsForm::LanguageComboBoxChange);
    // The port list is rebuilt each time it drops down, so ports plugged in since the last refresh
    // appear.
    connect(PortComboBox, &TDropDownComboBox::DropDown, this, &TOptionsForm::UpdatePortCombo);
    connect(WorkFolderButton, &QPushButton::clicked, this, &TOptionsForm::WorkFolderButtonClick);
    connect(ClearWorkFolderButton, &QPushButton::clicked, this, &TOptionsForm::ClearWorkFolderButtonClick);

    TShellContext &context = Context();
    // The form's two signals are passed on to the shell context, which acts on the changes.
    connect(this, &TOptionsForm::OptionsChanged, &context, [&context] { context.OptionsFormChange(); });
    connect(this, &TOptionsForm::LanguageChanged, &context, [&context] { context.OptionsFormLanguageChange(); });
    connect(&context, &TShellContext::ComPortLockChanged, this, &TOptionsForm::SetPortLocked);
    // The lock state is applied once now; after that it follows ComPortLockChanged.
    SetPortLocked(context.ComPortLocked());
    // The profiles menu refreshes its check marks before each showing.
    connect(ProfilesPopupMenu, &QMenu::aboutToShow, this, [this] { ProfilesMenuCheck(ProfilesPopupMenu); });
    CreateProfilesMenu(ProfilesPopupMenu);
    Created();
}

TOptionsForm::~TOptionsForm()
{
    // This is the counterpart of the constructor's CreateProfilesMenu.
    DestroyProfilesMenu(ProfilesPopupMenu);
}

void TOptionsForm::UpdateResources()
{
    setWindowTitle(OptionsForm_Caption);
    ProfilesToolButton->setText(OptionsForm_ProfileToolButton_Caption);
    ProfilesToolButton->setToolTip(OptionsForm_ProfileToolButton_Hint);
    ProfilesToolButton->setAccessibleName(OptionsForm_ProfileToolButton_Caption);
    // The table holds pointers to the resource strings, so the loop reads their values in the
    // language now in force.
    const std::pair<QWidget *, const QString *> captions[] = {
        {PermissionGroupBox, &OptionsForm_PermissionGroupBox_Caption},
        {PermissionAnalogOutputSelectionCheckBox, &OptionsForm_PermissionAnalogOutputSelectionCheckBox_Caption},
        {PermissionAnalogInputSelectionCheckBox, &OptionsForm_PermissionAnalogInputSelectionCheckBox_Caption},
        {PermissionLinearAnalogInputCheckBox, &OptionsForm_PermissionLinearAnalogInputCheckBox_Caption},
        {PermissionManualModeCheckBox, &OptionsForm_PermissionManualModeCheckBox_Caption},
        {PermissionCalibrationCheckBox, &OptionsForm_PermissionCalibrationCheckBox_Caption},
        {PermissionFineAdjustmentCheckBox, &OptionsForm_PermissionFineAdjustmentCheckBox_Caption},
        {PermissionCheckNewerVersionCheckBox, &OptionsForm_PermissionCheckNewerVersionCheckBox_Caption},
        {SuppressGroupBox, &OptionsForm_SuppressGroupBox_Caption},
        {SuppressCalibrationConfirmCheckBox, &OptionsForm_SuppressCalibrationConfirmCheckBox_Caption},
        {SuppressFileLoadConfirmCheckBox, &OptionsForm_SuppressFileLoadConfirmCheckBox_Caption},
        {SuppressTransmitterLoadCheckBox, &OptionsForm_SuppressTransmitterLoadCheckBox_Caption},
        {SuppressDefaultsConfirmationCheckBox, &OptionsForm_SuppressDefaultsConfirmationCheckBox_Caption},
        {SuppressInDataAcquisitionCheckBox, &OptionsForm_SuppressInDataAcquisitionCheckBox_Caption},
        {ExitGroupBox, &OptionsForm_ExitGroupBox_Caption},
        {WorkFileCheckBox, &OptionsForm_WorkFileCheckBox_Caption},
        {AutoSaveCheckBox, &OptionsForm_AutoSaveCheckBox_Caption},
        {CommunicationGroupBox, &OptionsForm_CommunicationGroupBox_Caption},
        {PortLabel, &OptionsForm_PortLabel_Caption},
        {BaudRateLabel, &OptionsForm_BaudRateLabel_Caption},
        {UseDOSNamesCheckBox, &OptionsForm_UseDOSNamesCheckBox_Caption},
        {LanguageGroupBox, &OptionsForm_LanguageGroupBox_Caption},
        {LanguageLabel, &OptionsForm_LanguageLabel_Caption},
        {WorkDirectoryGroupBox, &OptionsForm_WorkDirectoryGroupBox_Caption},
    };
    for (const auto &[widget, caption] : captions) {
        // Group boxes take titles and labels take text; every other entry in the table is a check
        // box, hence the static_cast.
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            box->setTitle(*caption);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(*caption);
        else
            static_cast<QCheckBox *>(widget)->setText(*caption);
    }
    MakeAcceleratorsUnique(this);
    NameListsByLabels(this);
    // Both columns get the widest group's width, so the two columns stay equal and fit the longest
    // captions of the current language.
    int columnWidth = 0;
    for (QGroupBox *box : {PermissionGroupBox, SuppressGroupBox, CommunicationGroupBox, LanguageGroupBox})
        columnWidth = std::max(columnWidth, box->sizeHint().width());
    FGroups->setColumnMinimumWidth(0, columnWidth);
    FGroups->setColumnMinimumWidth(1, columnWidth);
    WorkFolderEdit->setAccessibleName(OptionsForm_WorkDirectoryGroupBox_Caption);
    WorkFolderButton->setToolTip(OptionsForm_SelectWorkDirectory);
    WorkFolderButton->setAccessibleName(OptionsForm_SelectWorkDirectory);
    ClearWorkFolderButton->setToolTip(OptionsForm_ClearWorkFolderButton_Hint);
    ClearWorkFolderButton->setAccessibleName(OptionsForm_ClearWorkFolderButton_Hint);

    {
        // The scope guard resets FUpdateState even if the refill throws, so handlers are not left
        // silenced.
        FUpdateState = true;
        const auto done = qScopeGuard([this] { FUpdateState = false; });
        QStringList names;
        FConfiguration.Language->PutValues(names);
        LanguageComboBox->clear();
        for (int index = 0; index < names.size(); ++index) {
            // A flag icon is added under the same test the delegate's Flag uses, so list and popup
            // agree on which rows have flags.
            const bool hasFlag = index < LanguageCount && !LanguageFlag[index].isNull();
            LanguageComboBox->addItem(hasFlag ? QIcon(QPixmap::fromImage(LanguageFlag[index])) : QIcon(),
                                      names[index]);
        }
    }
    // clear() lost the selection; UpdateContent selects the configured language again.
    UpdateContent();
}

void TOptionsForm::UpdateContent()
{
    // All loading runs with FUpdateState set, so setChecked's toggled signals do not emit
    // OptionsChanged.
    FUpdateState = true;
    const auto done = qScopeGuard([this] { FUpdateState = false; });
    for (const TOptionBox &option : FOptionBoxes)
        option.Box->setChecked((FConfiguration.*option.Option)->IsSetYes());
    const TStringParameter *folder = FConfiguration.WorkFolder;
    // An unset folder shows an empty edit, which Grab turns back into a cleared value.
    WorkFolderEdit->setText(folder->IsSetValue() ? folder->Value() : QString());
    UpdatePortCombo();
    const TStringParameter *rate = FConfiguration.BaudRate;
    // An unset rate, or one not in the list, shows the first entry, "1200 bps". Grab then stores
    // that text.
    const int rateIndex = rate->IsSetValue() ? BaudRateComboBox->findText(rate->Value()) : -1;
    BaudRateComboBox->setCurrentIndex(rateIndex < 0 ? 0 : rateIndex);
    // findText gives -1 when the symbolic name is not in the list, which leaves no language
    // selected; Grab then leaves the language as it is.
    LanguageComboBox->setCurrentIndex(LanguageComboBox->findText(FConfiguration.Language->SymbolicValueName()));
}

void TOptionsForm::UpdatePortCombo()
{
    TPortEntries entries;
    Context().Ports().GetAvailablePorts(entries);
    QString selected;
    const TStringParameter *port = FConfiguration.ComPort;
    // The configured name is looked up among the present ports. If it is absent, or GetPortByName
    // rejects it with ESerialPort, the selection stays empty.
    if (port->IsSetValue()) {
        try {
            if (const TSerialPort *present = Context().Ports().GetPortByName(port->Value()))
                selected = present->PortName();
        } catch (const ESerialPort &) {
            // Not a port name: nothing is selected.
        }
    }
    // Each item carries its port's COM name rather than the port object,
    // which a later refresh of the port list may free.
    PortComboBox->setUpdatesEnabled(false);
    PortComboBox->clear();
    for (const TPortEntry &entry : entries)
        PortComboBox->addItem(entry.Text, entry.Port->PortName());
    // A port that is set but no longer present leaves no selection, because findData gives -1.
    PortComboBox->setCurrentIndex(selected.isEmpty() ? -1 : PortComboBox->findData(selected));
    // The popup is made wide enough for the longest entry, even though the closed field elides the
    // current one.
    PortComboBox->view()->setMinimumWidth(PortComboBox->view()->sizeHintForColumn(0) + 8);
    PortComboBox->setUpdatesEnabled(true);
}

void TOptionsForm::Grab()
{
    // The base class's Grab runs first, then the options.
    TChildForm::Grab();
    for (const TOptionBox &option : FOptionBoxes) {
        TStringParameter *parameter = FConfiguration.*option.Option;
        // An unchecked box clears its parameter rather than storing a no.
        if (option.Box->isChecked())
            parameter->SetYes();
        else
            parameter->ClearValue();
    }
    if (WorkFolderEdit->text().isEmpty())
        FConfiguration.WorkFolder->ClearValue();
    else
        FConfiguration.WorkFolder->SetValue(WorkFolderEdit->text());
    // With no port selected the port parameter is cleared; otherwise the item's COM name, not its
    // shown text, is stored.
    if (PortComboBox->currentIndex() < 0)
        FConfiguration.ComPort->ClearValue();
    else
        FConfiguration.ComPort->SetValue(PortComboBox->currentData().toString());
    // The baud rate is always stored, since UpdateContent always selects an entry.
    FConfiguration.BaudRate->SetValue(BaudRateComboBox->currentText());
    if (LanguageComboBox->currentIndex() >= 0)
        FConfiguration.Language->SetIndex(LanguageComboBox->currentIndex());
}

// Signals from loading are ignored; only a user's change, with FUpdateState false, is reported.
void TOptionsForm::CheckBoxClick()
{
    if (!FUpdateState)
        emit OptionsChanged();
}

void TOptionsForm::UseDOSNamesCheckBoxClick()
{
    // The change is emitted first, and the list refresh follows it.
    CheckBoxClick();
    // The port list follows the option only once the main window took it in.
    if (!FUpdateState)
        UpdatePortCombo();
}

void TOptionsForm::LanguageComboBoxChange()
{
    if (!FUpdateState)
        emit LanguageChanged();
}

void TOptionsForm::WorkFolderButtonClick()
{
    // The dialog opens at the current folder. An empty result keeps the old text, yet
    // CheckBoxClick below still reports a change.
    const QString folder = Context().Dialogs().ChooseFolder(OptionsForm_SelectWorkDirectory, WorkFolderEdit->text());
    if (!folder.isEmpty())
        WorkFolderEdit->setText(folder);
    CheckBoxClick();
}

void TOptionsForm::ClearWorkFolderButtonClick()
{
    WorkFolderEdit->clear();
    CheckBoxClick();
}

// Port and baud rate lock together; the DOS names box stays usable.
void TOptionsForm::SetPortLocked(bool ALocked)
{
    PortComboBox->setEnabled(!ALocked);
    BaudRateComboBox->setEnabled(!ALocked);
}

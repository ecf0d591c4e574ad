/*
 * Builds a menu of six checkable items, each owning one configuration profile that it applies when
 * triggered. DestroyProfilesMenu releases the profiles but keeps the items. ProfilesMenuCheck
 * ticks the items whose profile the configuration conforms to. The items are parented to the menu,
 * so clearing or destroying the menu deletes them.
 */
#include "shell/ProfilesMenu.h"

#include "model/Profiles.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace {

// A Profiles menu item: applies its profile, which it owns until the menu is
// destroyed.
class TProfileAction : public QAction {
public:
    TProfileAction(const QString &ACaption, std::unique_ptr<TConfigurationProfile> AProfile, QObject *AParent)
        : QAction(ACaption, AParent), Profile(std::move(AProfile))
    {
        setCheckable(true);
    }
    std::unique_ptr<TConfigurationProfile> Profile;
};

} // namespace

void CreateProfilesMenu(QMenu *AMenu)
{
    AMenu->clear();
    const auto Add = [AMenu](const char *ACaption, std::unique_ptr<TConfigurationProfile> AProfile) {
        auto *Item = new TProfileAction(QString::fromLatin1(ACaption), std::move(AProfile), AMenu);
        QObject::connect(Item, &QAction::triggered, AMenu, [Item] {
            // After DestroyProfilesMenu the profile is null, so a triggered item then does
            // nothing.
            if (Item->Profile)
                Item->Profile->SetConfiguration();
        });
        AMenu->addAction(Item);
    };
    Add("&A", std::make_unique<TConfigurationProfileA>());
    Add("&B", std::make_unique<TConfigurationProfileB>());
    Add("&C", std::make_unique<TConfigurationProfileC>());
    Add("&J", std::make_unique<TConfigurationProfileJ>());
    Add("&Y", std::make_unique<TConfigurationProfileY>());
    Add("&Z", std::make_unique<TConfigurationProfileZ>());
}

void DestroyProfilesMenu(QMenu *AMenu)
{
    // dynamic_cast skips any action in the menu that is not a profile item.
    for (QAction *Action : AMenu->actions())
        if (auto *Item = dynamic_cast<TProfileAction *>(Action))
            Item->Profile.reset();
}

void ProfilesMenuCheck(QMenu *AMenu)
{
    for (QAction *Action : AMenu->actions())
        if (auto *Item = dynamic_cast<TProfileAction *>(Action))
            Item->setChecked(Item->Profile && Item->Profile->IsConformed());
}

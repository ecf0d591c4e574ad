#pragma once

class QMenu;

// A Profiles menu (the main window's Configuration menu has one, the options
// window one of its own): an item per configuration profile, which applies it.
// The items own their profiles until DestroyProfilesMenu.
void CreateProfilesMenu(QMenu *AMenu);
void DestroyProfilesMenu(QMenu *AMenu);
// Checks the items whose profile the configuration conforms to now.
void ProfilesMenuCheck(QMenu *AMenu);

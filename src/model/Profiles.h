#pragma once

#include <QString>

// A fixed preset of program options: which transmitter features the windows
// offer, the baud rate and, for J, the input type. Profiles always work on
// the global Configuration.
class TConfigurationProfile {
public:
    virtual ~TConfigurationProfile() = default;

    // Whether the current options match the profile.
    virtual bool IsConformed() const;
    // Applies the profile inside one update bracket.
    virtual void SetConfiguration() const;

    // How a profile treats one switch.
    enum TSwitch {
        swAny,     // neither tested nor changed
        swOn,      // tested on, set on
        swOff,     // tested off, cleared
        swCleared, // not tested, cleared
    };
    struct TContent {
        TSwitch AnalogOutputSelection;
        TSwitch AnalogInputSelection;
        TSwitch LinearAnalogInput;
        TSwitch ManualMode;
        TSwitch Calibration;
        TSwitch FineAdjustment;
        TSwitch SuppressInDataAcquisition;
        const char *BaudRate;
        const char *InputType; // nullptr: left alone
    };

protected:
    virtual const TContent &Content() const = 0;
};

class TConfigurationProfileA : public TConfigurationProfile {
protected:
    const TContent &Content() const override;
};

class TConfigurationProfileB : public TConfigurationProfile {
protected:
    const TContent &Content() const override;
};

class TConfigurationProfileC : public TConfigurationProfile {
protected:
    const TContent &Content() const override;
};

class TConfigurationProfileJ : public TConfigurationProfile {
protected:
    const TContent &Content() const override;
};

class TConfigurationProfileY : public TConfigurationProfile {
protected:
    const TContent &Content() const override;
};

class TConfigurationProfileZ : public TConfigurationProfile {
protected:
    const TContent &Content() const override;
};

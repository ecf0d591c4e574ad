/*
 * Wraps any child-window base so that every protocol call is counted: UpdateResources counts
 * itself and then runs UpdateContent, so one language change raises both counters, and Grab counts
 * before it either throws, when FailingGrab is set, or hands over to the base's Grab. Destroyed is
 * a static of the template, so each base class keeps its own tally across all its windows. The
 * three concrete windows only supply what their bases leave abstract.
 */
#pragma once

#include "shell/ChildForm.h"
#include "model/Configuration.h"

// Working windows for protocol tests: they count the protocol calls and
// write one value of their own when grabbed.
template <class TBase> class TTestForm : public TBase {
public:
    TTestForm(TShellContext &AContext, TChildFormKind AKind, TStringParameter *ALeft, TStringParameter *ATop)
        : TBase(AContext, AKind, ALeft, ATop)
    {
        this->resize(200, 120);
        this->Created();
    }
    ~TTestForm() override { ++Destroyed; }

    void UpdateContent() override { ++ContentUpdates; }
    void UpdateResources() override
    {
        ++ResourceUpdates;
        UpdateContent();
    }
    void Grab() override
    {
        ++Grabs;
        // Grabs has already gone up, so a failing grab still shows in the count.
        if (FailingGrab)
            throw Exception(QStringLiteral("grab failed"));
        TBase::Grab();
    }

    int ContentUpdates = 0;
    int ResourceUpdates = 0;
    int Grabs = 0;
    bool FailingGrab = false;
    // One counter per instantiation: plain, monitor and calibration windows are tallied apart and
    // never reset here.
    static inline int Destroyed = 0;
};

class TPlainForm : public TTestForm<TChildForm> {
public:
    using TTestForm::TTestForm;
};

class TTestMonitorForm : public TTestForm<TMonitorFormBase> {
public:
    using TTestForm::TTestForm;
    void UpdatePV() override {}
};

class TTestCalibrationForm : public TTestForm<TOutputCalibrationFormBase> {
public:
    using TTestForm::TTestForm;
    // Emits StateChange on every call, even when the state does not change.
    void SetState(TOutputCalibrationFormState AState) override
    {
        FState = AState;
        emit StateChange();
    }
    void UpdateReadEdits(bool) override {}
    void ClearReadEdits() override {}
};

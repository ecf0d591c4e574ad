/*
 * Builds the comparison table's rows. Each row gets its parameter named as the configuration
 * window labels it, and three values in display form: the other side's, the work configuration's
 * and the defaults'. The other side is a fresh configuration filled from a value set, and the
 * defaults are a fresh configuration left as created. Values are looked up by the parameter's
 * position in the work configuration's catalogue, and that same position is used on all three
 * configurations. Results given per parameter fill the result column.
 */
#include "widgets/CompareRows.h"

#include "l10n/Resources.h"

namespace {

// The parameters given in the input's unit.
bool InInputUnit(const TConfiguration &AConfiguration, const TParameter *AParameter)
{
    // Only these seven number parameters take the input's unit.
    for (const TNumberParameter *parameter :
         {AConfiguration.InputLowEq, AConfiguration.InputHighEq, AConfiguration.InputCorrection,
          AConfiguration.FilterBand, AConfiguration.Gradient, AConfiguration.OutputLowEq, AConfiguration.OutputHighEq})
        if (parameter == AParameter)
            return true;
    return false;
}

// A configuration holding AValues, with the selected language's names.
std::unique_ptr<TConfiguration> SideOf(const TValueSet &AValues)
{
    auto side = std::make_unique<TConfiguration>();
    side->UpdateResources();
    AValues.Apply(*side);
    return side;
}

QString Label(const QString &ACaption)
{
    // Every '&' is removed, so "&Gain" becomes "Gain".
    return QString(ACaption).remove(QLatin1Char('&'));
}

} // namespace

QString ParameterCaption(const TConfiguration &AConfiguration, const TParameter *AParameter)
{
    // Group-bound labels are joined to their group's caption, for example the range group's
    // caption, ": ", then the low label. The output pair is joined with a blank instead.
    const TConfiguration &c = AConfiguration;
    const QString colon = QStringLiteral(": ");
    const QString blank = QStringLiteral(" ");
    // A label that names its group's quantity only with the group's caption.
    const std::pair<const TParameter *, QString> captions[] = {
        {c.AnalogOutputConfiguration, Label(ConfigurationForm_AnalogOutputConfigurationGroupBox_Caption) + colon
                                          + Label(ConfigurationForm_AnalogOutputConfigurationLabel_Caption)},
        {c.AnalogInputConfiguration, Label(ConfigurationForm_AnalogInputConfigurationLabel_Caption)},
        {c.AnalogInputMeasureUnit, Label(ConfigurationForm_MeasureUnitLabel_Caption)},
        {c.InputCorrection, Label(ConfigurationForm_InputCorrectionLabel_Caption)},
        {c.InputLowEq, Label(ConfigurationForm_RangeGroupBox_Caption) + colon
                           + Label(ConfigurationForm_InputLowEqLabel_Caption)},
        {c.InputHighEq, Label(ConfigurationForm_RangeGroupBox_Caption) + colon
                            + Label(ConfigurationForm_InputHighEqLabel_Caption)},
        {c.FilterDepth, Label(ConfigurationForm_FilterDepthLabel_Caption)},
        {c.FilterBand, Label(ConfigurationForm_FilterBandLabel_Caption)},
        {c.Gradient, Label(ConfigurationForm_GradientLabel_Caption)},
        {c.OutputLowEq, Label(ConfigurationForm_OutputGroupBox_Caption) + blank
                            + Label(ConfigurationForm_OutputLowEqLabel_Caption)},
        {c.OutputHighEq, Label(ConfigurationForm_OutputGroupBox_Caption) + blank
                             + Label(ConfigurationForm_OutputHighEqLabel_Caption)},
        {c.PointPosition, Label(ConfigurationForm_PointPositionLabel_Caption)},
        {c.OutputOnError, Label(ConfigurationForm_OutputOnErrorLabel_Caption)},
    };
    // Parameters not in the table fall back to the parameter's own Name().
    for (const auto &[parameter, caption] : captions)
        if (parameter == AParameter)
            return caption;
    return AParameter->Name();
}

QString DisplayValue(const TConfiguration &ASide, qsizetype AnIndex)
{
    // The parameter at catalogue position AnIndex in ASide.
    const TParameter *parameter = ASide.Parameters().at(AnIndex);
    // A value that is not set shows as empty.
    if (!parameter->IsSetValue())
        return QString();
    // A choice shows its symbolic name, never its number.
    if (const auto *choice = dynamic_cast<const TSymbolicParameter *>(parameter))
        return choice->SymbolicValueName();
    const QString value = parameter->Value();
    if (!InInputUnit(ASide, parameter))
        return value;
    try {
        const QString unit = ASide.InputMeasureUnit();
        // An empty unit adds no trailing space.
        return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
    } catch (const Exception &) { // the side holds no input or unit
        return value;
    }
}

QList<TCompareViewRow> CompareViewRows(TConfiguration &AWork, const QList<TCompareRow> &ARows,
                                       const TValueSet &AnOther,
                                       const QHash<const TParameter *, TCompareResult> &AResults)
{
    // The other side is built once for all rows.
    const std::unique_ptr<TConfiguration> other = SideOf(AnOther);
    // The creation defaults are the factory settings.
    const auto defaults = std::make_unique<TConfiguration>();
    defaults->UpdateResources();
    QList<TCompareViewRow> rows;
    for (const TCompareRow &row : ARows) {
        // The work configuration's position for this parameter, used for all three sides.
        const qsizetype at = AWork.Parameters().indexOf(row.Parameter);
        TCompareViewRow shown;
        shown.Name = ParameterCaption(AWork, row.Parameter);
        // Columns in the order other, work, defaults. An unreadable row shows a marker in place of
        // the other side's value.
        shown.Values = {row.State == crUnreadable ? OperationsCompare_UnreadableStr : DisplayValue(*other, at),
                        DisplayValue(AWork, at), DisplayValue(*defaults, at)};
        shown.Differs = row.State == crDiffers;
        shown.Unreadable = row.State == crUnreadable;
        // Only differing rows can be checked, so unreadable rows never can.
        shown.Checkable = shown.Differs;
        shown.Hint = shown.Unreadable ? CompareForm_UnreadableHint : CompareForm_DiffersStr;
        // The result columns stay empty for parameters without an entry in AResults.
        if (const auto result = AResults.constFind(row.Parameter); result != AResults.cend()) {
            shown.Result = result->Text;
            shown.ResultFailed = result->Failed;
        }
        rows.append(shown);
    }
    return rows;
}

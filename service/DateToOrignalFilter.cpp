/*
 * Template filter that selects the kWritten form of a date.
 */
#include "service/DateToOrignalFilter.h"

void DateToOrignalFilter::Apply(TemplateValue& value) const { SelectDateForm(value, EmailDate::kWritten); }

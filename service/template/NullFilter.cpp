/*
 * Makes no change at all, whatever the value or its parameters.
 */
#include "service/template/NullFilter.h"

void NullFilter::Apply(TemplateValue&) const {}

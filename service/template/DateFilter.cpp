#include "service/template/DateFilter.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <locale>
#include <memory>
#include <sstream>
#include <utility>

void DateFilter::Apply(TemplateValue& value) const {
    RequireParameterCount(1, L"Incorrect number of parameters to date filter.");
    const boost::posix_time::ptime time = value.GetDate().Get().ToPtime();
    // The stream gets a locale of its own: the classic one (English names) with the facet, which
    // the locale owns from here on. The global locale is never touched.
    auto facet = std::make_unique<boost::posix_time::wtime_facet>(GetParameters().front().c_str());
    std::wostringstream stream;
    stream.imbue(std::locale(std::locale::classic(), facet.release()));
    stream << time;
    value = TemplateValue(std::move(stream).str());
}

// The lot report of a results log's summary (kept with its figures, see
// SummaryFilter::keepFigures).
#pragma once

#include "plan/PlanStatistics.h"
#include "report/LotReport.h"

LotReportInput LotReportOfSummary(const LogSummary& summary);

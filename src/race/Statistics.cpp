#include "race/Statistics.h"

void RacerDetails::Describe(engine::TypeBuilder<RacerDetails>& type) {
  type.Field("racerName", &RacerDetails::racerName);
  type.Field("vehicleName", &RacerDetails::vehicleName);
}

void Statistics::Describe(engine::TypeBuilder<Statistics>& type) {
  type.Field("racerDetails", &Statistics::racerDetails);
  type.Field("rank", &Statistics::rank);
  type.Field("lap", &Statistics::lap);
  type.Field("checkpoint", &Statistics::checkpoint);
  type.Field("currentLapTime", &Statistics::currentLapTime);
  type.Field("prevLapTime", &Statistics::prevLapTime);
  type.Field("totalRaceTime", &Statistics::totalRaceTime);
  type.Field("bestLapTime", &Statistics::bestLapTime);
  type.Field("lapTimeCounter", &Statistics::lapTimeCounter);
  type.Field("totalTimeCounter", &Statistics::totalTimeCounter);
  type.Field("prevLapCounter", &Statistics::prevLapCounter);
  type.Field("bestLapCounter", &Statistics::bestLapCounter);
  type.Field("dotProduct", &Statistics::dotProduct);
  type.Field("registerDistance", &Statistics::registerDistance);
  type.Field("reviveTimer", &Statistics::reviveTimer);
  type.Field("wrongwayTimer", &Statistics::wrongwayTimer);
  type.Field("lastPassedNode", &Statistics::lastPassedNode);
  type.Field("target", &Statistics::target);
  type.Field("currentNodeNumber", &Statistics::currentNodeNumber);
  type.Field("path", &Statistics::path);
  // passednodes and passedcheckpoints are filled at race start and are packed bit lists,
  // which level data has no reader for.
  type.Field("checkpoints", &Statistics::checkpoints);
  type.Field("finishedRace", &Statistics::finishedRace);
  type.Field("knockedOut", &Statistics::knockedOut);
  type.Field("goingWrongway", &Statistics::goingWrongway);
  type.Field("passedAllNodes", &Statistics::passedAllNodes);
  type.Field("infiniteLaps", &Statistics::infiniteLaps);
  type.Field("speedRecord", &Statistics::speedRecord);
}

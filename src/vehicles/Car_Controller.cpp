#include "vehicles/Car_Controller.h"

engine::Ref<Car_Controller> Car_Controller::instance;

void Car_Controller::Describe(engine::TypeBuilder<Car_Controller>& type) {
  type.Field("_propulsion", &Car_Controller::_propulsion);
  type.Field("_speedUnit", &Car_Controller::_speedUnit);
  type.Field("FL_Wheel", &Car_Controller::FL_Wheel);
  type.Field("FR_Wheel", &Car_Controller::FR_Wheel);
  type.Field("RL_Wheel", &Car_Controller::RL_Wheel);
  type.Field("RR_Wheel", &Car_Controller::RR_Wheel);
  type.Field("wheeltransformList", &Car_Controller::wheeltransformList);
  // The wheel colliders and the body are found or checked at set-up; their fields join the
  // description with the wheel model.
  type.Field("engineTorque", &Car_Controller::engineTorque);
  type.Field("brakeTorque", &Car_Controller::brakeTorque);
  type.Field("handbrakeTourque", &Car_Controller::handbrakeTourque);
  type.Field("maxSteerAngle", &Car_Controller::maxSteerAngle);
  type.Field("topSpeed", &Car_Controller::topSpeed);
  type.Field("boost", &Car_Controller::boost);
  type.Field("currentSpeed", &Car_Controller::currentSpeed);
  type.Field("maxReverseSpeed", &Car_Controller::maxReverseSpeed);
  type.Field("currentSteerAngle", &Car_Controller::currentSteerAngle);
  type.Field("brakeForce", &Car_Controller::brakeForce);
  type.Field("numberOfGears", &Car_Controller::numberOfGears);
  type.Field("currentGear", &Car_Controller::currentGear);
  type.Field("gearSpeeds", &Car_Controller::gearSpeeds);
  type.Field("centerOfMass", &Car_Controller::centerOfMass);
  type.Field("antiRollAmount", &Car_Controller::antiRollAmount);
  type.Field("downforce", &Car_Controller::downforce);
  type.Field("steerHelper", &Car_Controller::steerHelper);
  type.Field("traction", &Car_Controller::traction);
  type.Field("forwardSlipLimit", &Car_Controller::forwardSlipLimit);
  type.Field("sidewaySlipLimit", &Car_Controller::sidewaySlipLimit);
  type.Field("engineAudioSource", &Car_Controller::engineAudioSource);
  type.Field("nitroAudioSource", &Car_Controller::nitroAudioSource);
  type.Field("engineSound", &Car_Controller::engineSound);
  type.Field("nitroSound", &Car_Controller::nitroSound);
  type.Field("crashSounds", &Car_Controller::crashSounds);
  type.Field("Ouch", &Car_Controller::Ouch);
  type.Field("OhShit", &Car_Controller::OhShit);
  type.Field("controllable", &Car_Controller::controllable);
  type.Field("reversing", &Car_Controller::reversing);
  type.Field("enableSlipstream", &Car_Controller::enableSlipstream);
  type.Field("enableNitro", &Car_Controller::enableNitro);
  type.Field("usingNitro", &Car_Controller::usingNitro);
  type.Field("onPenaltySurface", &Car_Controller::onPenaltySurface);
  type.Field("PlayerNitro", &Car_Controller::PlayerNitro);
  type.Field("brakelightGroup", &Car_Controller::brakelightGroup);
  type.Field("steeringWheel", &Car_Controller::steeringWheel);
  type.Field("speedLimit", &Car_Controller::speedLimit);
  type.Field("velocityDir", &Car_Controller::velocityDir);
  type.Field("currentRotation", &Car_Controller::currentRotation);
  type.Field("topspeedCache", &Car_Controller::topspeedCache);
  type.Field("slipstreamRayHeight", &Car_Controller::slipstreamRayHeight);
  type.Field("slipstreamRayLength", &Car_Controller::slipstreamRayLength);
  type.Field("slipstreamStrength", &Car_Controller::slipstreamStrength);
  type.Field("nitroStrength", &Car_Controller::nitroStrength);
  type.Field("addedNitroSpeed", &Car_Controller::addedNitroSpeed);
  type.Field("nitroRegenerationRate", &Car_Controller::nitroRegenerationRate);
  type.Field("nitroDepletionRate", &Car_Controller::nitroDepletionRate);
  type.Field("nitroCapacity", &Car_Controller::nitroCapacity);
  type.Field("nitroAddedSpeed", &Car_Controller::nitroAddedSpeed);
  type.Field("nitroTopSpeed", &Car_Controller::nitroTopSpeed);
  type.Field("nitroGroup", &Car_Controller::nitroGroup);
  type.Field("motorInput", &Car_Controller::motorInput);
  type.Field("brakeInput", &Car_Controller::brakeInput);
  type.Field("steerInput", &Car_Controller::steerInput);
  type.Field("handbrakeInput", &Car_Controller::handbrakeInput);
  type.Field("PlayerCam", &Car_Controller::PlayerCam);
  type.Field("min_Limit", &Car_Controller::min_Limit);
  type.Field("max_Limit", &Car_Controller::max_Limit);
  type.Field("speed", &Car_Controller::speed);
  type.Field("temp", &Car_Controller::temp);
  type.Field("soundManager", &Car_Controller::soundManager);
  type.Field("limitend", &Car_Controller::limitend);
}

void Car_Controller::OnCreate() { instance = this; }

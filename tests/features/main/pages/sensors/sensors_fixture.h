#pragma once

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/sensors/sensor_lists.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/file_storage_service.h"
#include "start/service_registry.h"
#include "support/fake_sensors_gateway.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A sensors tab over the shared screen services (the signed-in test user with two athletes,
// activities and a kept firmware package) and a fake sensor link whose answers the test releases.
class SensorsFixture : public ::testing::Test
{
protected:
    // `withPackage` false: no firmware package is kept yet.
    explicit SensorsFixture(bool withPackage = true)
    {
        runTask(services.registry->get<CrashService>().init());
        store = &services.store();
        store->saveAthletes({anna(), ben()});
        store->saveActivities({QStringLiteral("Running"), QStringLiteral("Rowing")});
        store->saveCurrentActivity(QStringLiteral("Rowing"));
        if (withPackage)
            store->saveFirmwareInfo(FirmwareInfo{QStringLiteral("0.16.1"), QStringLiteral("fw-0_16_1.zip")});
    }
    ~SensorsFixture() override
    {
        if (cubit)
            cubit->close();
        cubit.reset();
        // Work that finished waits for one more turn of the event loop to free its slot; it
        // belongs to this test.
        QCoreApplication::processEvents();
    }

    static Athlete anna()
    {
        return Athlete{QStringLiteral("ath-1"),
                       QStringLiteral("anna@example.com"),
                       QStringLiteral("Anna"),
                       QStringLiteral("Lind"),
                       {Tag{QStringLiteral("t2"), QStringLiteral("U18")}}};
    }
    static Athlete ben()
    {
        return Athlete{
            QStringLiteral("ath-2"),
            QStringLiteral("ben@example.com"),
            QStringLiteral("Ben"),
            QStringLiteral("Berg"),
            {Tag{QStringLiteral("t1"), QStringLiteral("Elite")}, Tag{QStringLiteral("t2"), QStringLiteral("U18")}}};
    }

    // A connected sensor's scan entry: a new record, as each listing gives, at the address the
    // product was plugged in at.
    ScanResult scan(const QString& product)
    {
        if (!addresses.contains(product))
            addresses[product] = QString::number(++addressCount);
        UsbDeviceDescription device;
        device.device.identifier = addresses[product];
        device.product = product;
        return ScanResult{product, device, std::nullopt};
    }
    // The product is plugged in again: the next scan finds it at a new address.
    void replug(const QString& product) { addresses.remove(product); }

    void assign(const QString& sensorName, const QString& athleteId)
    {
        store->saveAssignment(Assignment{sensorName, athleteId, std::nullopt});
    }

    SensorsCubit& makeCubit()
    {
        SensorsOverlays overlays;
        overlays.sensorSheet = [this](const Sensor& sensor, const std::optional<FirmwareInfo>&, SensorsCubit&) {
            sheetsFor << sensor.name;
            return WidgetBuilder([] { return nullptr; });
        };
        overlays.inactivityDialog = [this](std::function<void()> turnEraseBackOn) {
            yesAction = std::move(turnEraseBackOn);
            return WidgetBuilder([] { return nullptr; });
        };
        ServiceRegistry& registry = *services.registry;
        cubit = std::make_unique<SensorsCubit>(SensorsCubit::Services{*store,
                                                                      registry.get<FileStorageService>(),
                                                                      registry.get<AppNavigator>(),
                                                                      registry.get<AppMessenger>(),
                                                                      registry.get<CrashService>(),
                                                                      services.clock,
                                                                      std::make_unique<FakeSensorsGateway>(link),
                                                                      std::move(overlays),
                                                                      {}});
        QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(),
                         [this] { states.push_back(cubit->state()); });
        return *cubit;
    }

    // A tab whose page has started: scanning, following the scan lists.
    SensorsCubit& startCubit()
    {
        makeCubit().pageStarted();
        return *cubit;
    }

    const SensorsState& state() const { return cubit->state(); }
    const Sensor* live(const QString& name) const { return SensorLists::firstNamed(state().liveSensors, name); }
    const Sensor* assigned(const QString& name) const { return SensorLists::firstNamed(state().assignedSensors, name); }
    ActionStatus statusOf(const QString& name) const
    {
        const Sensor* sensor = live(name) ? live(name) : assigned(name);
        return sensor ? sensor->actionStatus : ActionStatus{ActionStatusCase::Idle{}};
    }
    QStringList errorMessages() const
    {
        QStringList messages;
        for (const auto& request : services.messengerHost.requests)
            messages << request.message;
        return messages;
    }

    ScreenServices services; // first: goes last
    LocalStore* store = nullptr;
    FakeSensorLink link;
    QHash<QString, QString> addresses; // by product
    int addressCount = 0;
    QStringList sheetsFor;
    std::function<void()> yesAction;
    std::vector<SensorsState> states;
    std::unique_ptr<SensorsCubit> cubit; // last: goes first
};

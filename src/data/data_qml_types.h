/*
 * Exposes nine C++ classes to QML under their own names through memberless gadget structs that
 * carry QML_FOREIGN. Each struct names its class, gives the QML element the same name and makes
 * creation from QML an error with the quoted message, so QML can only receive objects built in
 * C++. Q_GADGET is needed so that moc reads the registration macros; the includes supply the full
 * class declarations the registration needs.
 */
#pragma once

// The data layer's objects as QML knows them: typed, never created from QML. Pages and their states
// take them as `required property AppStore store` / `Q_PROPERTY(AppStore* store ...)`.

#include "data/api_service.h"
#include "data/auth_service.h"
#include "data/connectivity_service.h"
#include "data/device_facilities.h"
#include "data/trip_tracking_service.h"
#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "data/store/record_filter_model.h"
#include "data/store/record_list_model.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// Because the element name matches the class, QML declares the property type as AppStore.
struct AppStoreForeign
{
    Q_GADGET
    QML_FOREIGN(AppStore)
    QML_NAMED_ELEMENT(AppStore)
    QML_UNCREATABLE("The application root creates the store")
};

struct ApiServiceForeign
{
    Q_GADGET
    QML_FOREIGN(ApiService)
    QML_NAMED_ELEMENT(ApiService)
    QML_UNCREATABLE("The application root creates the API client")
};

struct AuthServiceForeign
{
    Q_GADGET
    QML_FOREIGN(AuthService)
    QML_NAMED_ELEMENT(AuthService)
    QML_UNCREATABLE("The application root creates the authentication service")
};

// Creation is refused here as well, so QML only sees an instance that C++ hands it.
struct ConnectivityServiceForeign
{
    Q_GADGET
    QML_FOREIGN(ConnectivityService)
    QML_NAMED_ELEMENT(ConnectivityService)
    QML_UNCREATABLE("One shared instance, started by the application root")
};

// The three list-model registrations share one message, since each model belongs to a page state.
struct RecordListModelForeign
{
    Q_GADGET
    QML_FOREIGN(RecordListModel)
    QML_NAMED_ELEMENT(RecordListModel)
    QML_UNCREATABLE("Page states own their list models")
};

struct RecordFilterModelForeign
{
    Q_GADGET
    QML_FOREIGN(RecordFilterModel)
    QML_NAMED_ELEMENT(RecordFilterModel)
    QML_UNCREATABLE("Page states own their list models")
};

struct PagedListModelForeign
{
    Q_GADGET
    QML_FOREIGN(PagedListModel)
    QML_NAMED_ELEMENT(PagedListModel)
    QML_UNCREATABLE("Page states own their list models")
};

struct TripTrackingServiceForeign
{
    Q_GADGET
    QML_FOREIGN(TripTrackingService)
    QML_NAMED_ELEMENT(TripTrackingService)
    QML_UNCREATABLE("The session owns the trip tracking service")
};

struct DeviceFacilitiesForeign
{
    Q_GADGET
    QML_FOREIGN(DeviceFacilities)
    QML_NAMED_ELEMENT(DeviceFacilities)
    QML_UNCREATABLE("The application root creates the device facilities")
};


// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/app_login_item.h"

#include "platform/store_error.h"

#include <QString>

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

namespace {
StoreError refused(NSError *error)
{
    return StoreError(QStringLiteral("无法修改开机启动项：%1").arg(QString::fromNSString(error.localizedDescription)));
}
}

bool AppLoginItem::isEnabled() const
{
    if (@available(macOS 13.0, *))
        return SMAppService.mainAppService.status == SMAppServiceStatusEnabled;
    return false;
}

void AppLoginItem::setEnabled(bool enabled)
{
    if (@available(macOS 13.0, *)) {
        SMAppService *service = SMAppService.mainAppService;
        NSError *error = nil;
        if (enabled) {
            const bool registered = [service registerAndReturnError:&error];
            // Turned off by the user in System Settings: only they can turn it on
            // again, there, so that is where they are taken. The switch reads off
            // until they do.
            if (service.status == SMAppServiceStatusRequiresApproval) {
                [SMAppService openSystemSettingsLoginItems];
                return;
            }
            if (!registered)
                throw refused(error);
        } else if (service.status != SMAppServiceStatusNotRegistered && service.status != SMAppServiceStatusNotFound) {
            if (![service unregisterAndReturnError:&error])
                throw refused(error);
        }
        return;
    }
    throw StoreError(QStringLiteral("开机启动需要 macOS 13 或更高版本"));
}

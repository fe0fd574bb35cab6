#pragma once

#include "api/ApiClient.h"
#include "features/company/Records.h"

#include <qcoro/qcorotask.h>

namespace tarnvale::company {

// The company and branch calls of the service. Failures are thrown as
// ApiException (transport) or api::ReadError (an answer it cannot read).
class CompanyService {
public:
    explicit CompanyService(api::ApiClient &client) : m_client(client) { }

    // GET /mobile/companies
    QCoro::Task<std::vector<Company>> companies();
    // GET /mobile/branches?companyId=…
    QCoro::Task<std::vector<Branch>> branches(QString companyId);
    // POST /company {"name"}: the created company with its join code.
    QCoro::Task<Company> createCompany(QString name);

private:
    api::ApiClient &m_client;
};

} // namespace tarnvale::company

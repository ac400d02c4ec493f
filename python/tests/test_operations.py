"""Every operation through Client against the local account server."""
import dataclasses

import pytest

from account_server_client import (AgentInfo, AuthClientCredentials, Client, ConflictError,
                                   NotFoundError, StorageInfo, TenantInfo, curl_version, version)
from conftest import TOKEN


def test_read_operations(client, server):
    url = server.url
    assert client.get_tenant_info(base_url=url, tenant_id="tenant-1", access_token=TOKEN) == \
        TenantInfo(name="Python Tenant", parent_id="root-tenant")
    # UTF-8 both ways, unchanged.
    assert client.get_tenant_info(base_url=url, tenant_id="tenant-ü",
                                  access_token=TOKEN).name == "Zürich 東京"
    assert client.get_agent_info(base_url=url, agent_id="agent-1", access_token=TOKEN) == \
        AgentInfo(tenant_id="tenant-1", agent_type="backup-agent", hostname="host-1.example.test")
    assert client.get_storage_info(base_url=url, storage_id="storage-1", access_token=TOKEN) == \
        StorageInfo(name="Python Storage", url="https://storage-1.example.test/")
    assert client.get_client_secret(base_url=url, client_id="agent-1",
                                    access_token=TOKEN) == "agent-1-secret-value"


def test_register_token_unregister(client, server):
    url, authorization = server.url, "Bearer " + TOKEN
    registration = dict(base_url=url, client_id="py-client-1", tenant_id="tenant-1", type="agent",
                        agent_type="backup-agent", hostname="py-host",
                        token_endpoint_auth_method="client_secret_basic",
                        authorization=authorization)
    credentials = client.register_auth_client(**registration)
    assert isinstance(credentials, AuthClientCredentials)
    assert credentials.client_id == "py-client-1" and len(credentials.client_secret) >= 16
    assert credentials.client_secret not in repr(credentials)
    assert credentials.registration_access_token not in repr(credentials)
    with pytest.raises(ConflictError):
        client.register_auth_client(**registration)

    token = client.get_client_token(base_url=url, client_id="py-client-1",
                                    client_secret=credentials.client_secret,
                                    scope="account_server", user_agent="pytest")
    assert client.get_tenant_info(base_url=url, tenant_id="tenant-1",
                                  access_token=token).name == "Python Tenant"

    client.unregister_auth_client(base_url=url, client_id="py-client-1",
                                  authorization=authorization)
    with pytest.raises(NotFoundError):
        client.unregister_auth_client(base_url=url, client_id="py-client-1",
                                      authorization=authorization)


def test_results_are_frozen_dataclasses(client, server):
    tenant = client.get_tenant_info(base_url=server.url, tenant_id="tenant-1", access_token=TOKEN)
    assert dataclasses.is_dataclass(tenant)
    with pytest.raises(dataclasses.FrozenInstanceError):
        tenant.name = "other"


def test_lifecycle_and_versions(server):
    assert version() == "1.0.0"
    assert curl_version()[0].isdigit()
    client = Client()
    with client:
        client.stop()
        client.run()
        client.get_tenant_info(base_url=server.url, tenant_id="tenant-1", access_token=TOKEN)
    # Closed: may be opened again, and a second close does nothing.
    client.close()
    with Client() as again:
        again.get_tenant_info(base_url=server.url, tenant_id="tenant-1", access_token=TOKEN)

// For the account tests: the local account service on loopback, and a stand-in host whose sign-in
// listener is a real loopback HTTP server and whose "browser" follows the service's redirect.
import { get, createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

import { createAccountService, type AccountService } from '../../../tools/account-service/service';
import { installFakeBridge, type FakeBridge } from '../../host/testing/fakeBridge';
import type { InvokeArgs } from '../../host';
import { CALLBACK_EVENT, type AccountClient } from '../client';
import { loadAccountDeps } from '../deps';
import type { AccountDeps } from '../types';

export const APP_ID = 'quillet';

// What the browser does with the sign-in page: follow the redirect, follow it with its `state`
// replaced or its `code` left out, or stay open without an answer.
export type BrowserMode = 'follow' | 'other-state' | 'no-code' | 'stay';

interface Listener {
  port: number;
  server: Server;
  // Ends the listener as its deadline does.
  timeout(): void;
}

function httpGet(url: string): Promise<{ status: number; location?: string }> {
  return new Promise((resolve, reject) => {
    get(url, (response) => {
      response.resume();
      response.on('end', () =>
        resolve({
          status: response.statusCode ?? 0,
          ...(response.headers.location ? { location: response.headers.location } : {}),
        }),
      );
    }).on('error', reject);
  });
}

export class Testbed {
  service: AccountService = createAccountService({ origins: [window.location.origin] });
  origin = '';
  keychain = new Map<string, string>();
  // When set, the keychain refuses to store with this error text.
  keychainRefusal: string | null = null;
  listeners: Listener[] = [];
  opened: string[] = [];
  browser: BrowserMode = 'follow';
  bridge!: FakeBridge;
  clock: number | null = null;

  async start(): Promise<void> {
    this.origin = (await this.service.start()).origin;
  }

  async stop(): Promise<void> {
    this.closeListeners();
    await this.service.stop();
    delete window.hostBridge;
  }

  // A fresh service, keychain, host and browser for each test.
  reset(): void {
    this.service.controls.reset();
    this.closeListeners();
    this.keychain.clear();
    this.keychainRefusal = null;
    this.opened = [];
    this.browser = 'follow';
    this.clock = null;
    window.localStorage.clear();
    this.bridge = installFakeBridge((cmd, args) => this.answer(cmd, args));
  }

  // The program's own host services, with the test's clock when one is set.
  deps(): AccountDeps {
    return { ...loadAccountDeps(), now: () => this.clock ?? Date.now() };
  }

  async initClient(client: AccountClient): Promise<void> {
    await client.init(
      { appId: APP_ID, keys: [], onApplied: () => undefined, syncPrefs: false, origin: this.origin },
      this.deps(),
    );
  }

  requests(path?: string): string[] {
    return this.service.controls
      .requests()
      // Preflights are the page's, not the client's.
      .filter((entry) => entry.method !== 'OPTIONS' && (path === undefined || entry.path === path))
      .map((entry) => `${entry.method} ${entry.path} ${entry.status}`);
  }

  private closeListeners(): void {
    for (const listener of this.listeners) listener.server.close();
    this.listeners = [];
  }

  private async answer(cmd: string, args?: InvokeArgs): Promise<unknown> {
    const named = (args ?? {}) as Record<string, unknown>;
    const appId = named.appId;
    if (cmd.startsWith('vt_account_') && cmd.endsWith('_secret') && appId !== APP_ID) throw 'unknown app';
    switch (cmd) {
      case 'vt_account_listen':
        return this.listen();
      case 'vt_account_device_name':
        return 'Test computer';
      case 'vt_account_get_secret':
        return this.keychain.get(APP_ID) ?? null;
      case 'vt_account_set_secret':
        if (new TextEncoder().encode(String(named.value)).length > 4096) throw 'too large';
        if (this.keychainRefusal !== null) throw this.keychainRefusal;
        this.keychain.set(APP_ID, String(named.value));
        return null;
      case 'vt_account_delete_secret':
        this.keychain.delete(APP_ID);
        return null;
      case 'plugin:opener|open_url':
        this.opened.push(String(named.url));
        void this.browse(String(named.url));
        return null;
      default:
        throw `Command ${cmd} not found`;
    }
  }

  // One callback, then the listener ends, as the native one does.
  private listen(): Promise<number> {
    return new Promise((resolve) => {
      let done = false;
      const server = createServer((request, response) => {
        const url = new URL(request.url ?? '/', 'http://127.0.0.1');
        if (request.method !== 'GET' || url.pathname !== '/callback' || done) {
          response.writeHead(404).end();
          return;
        }
        done = true;
        const payload: Record<string, unknown> = { port };
        for (const key of ['code', 'state', 'error']) {
          const value = url.searchParams.get(key);
          if (value !== null) payload[key] = value;
        }
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end('<!doctype html>');
        this.bridge.deliver(CALLBACK_EVENT, payload);
        server.close();
      });
      let port = 0;
      server.listen(0, '127.0.0.1', () => {
        port = (server.address() as AddressInfo).port;
        this.listeners.push({
          port,
          server,
          timeout: () => {
            if (done) return;
            done = true;
            this.bridge.deliver(CALLBACK_EVENT, { port, error: 'timeout' });
            server.close();
          },
        });
        resolve(port);
      });
    });
  }

  private async browse(url: string): Promise<void> {
    if (this.browser !== 'stay') await this.follow(url);
  }

  // The sign-in page and its redirect to the listener, as the browser mode has them.
  async follow(url: string): Promise<void> {
    const page = await httpGet(url);
    if (!page.location) return;
    const target = new URL(page.location);
    if (this.browser === 'other-state') target.searchParams.set('state', 'not-the-one-sent');
    if (this.browser === 'no-code') target.searchParams.delete('code');
    await httpGet(target.toString());
  }
}

import { ACCOUNT_ORIGIN } from '../settings';
import { randomBase64Url } from './base64url';
import type { PrefsClient, VaultClient } from './clientAccess';
import { sha256Base64Url } from './crypto';
import { failureText, hasStatus, OfflineError, statusError } from './errors';
import { syncPreferences } from './prefsSync';
import { parseSecret, secretText } from './secret';
import type {
  AccountCallback,
  AccountConfig,
  AccountDeps,
  AccountMeta,
  AccountSecret,
  AccountState,
  SyncContext,
  TokenResponse,
  VaultInfo,
} from './types';
import { forgetKey, setupPassphrase, syncContext, unlock } from './vault';

export type AccountListener = (state: AccountState) => void;

export const CALLBACK_EVENT = 'vt-account-callback';
export const SIGN_IN_MISMATCH = 'The sign-in response did not match. Try again.';
export const SIGNED_OUT_BY_SERVICE = 'This app was signed out from your Vantorel account.';
const REFRESH_MARGIN_MS = 60000;
const PUSH_DELAY_MS = 1500;

function withoutMessage(state: AccountState): AccountState {
  const { message: _message, ...rest } = state;
  return rest;
}

// One per page: signs in through the browser, keeps the account secret in the keychain item and
// the access token in memory, and sends the authenticated requests of the sync.
export class AccountClient implements VaultClient, PrefsClient {
  deps!: AccountDeps;
  config!: AccountConfig;
  state: AccountState = { status: 'signed-out' };
  listeners = new Set<AccountListener>();
  secret: AccountSecret | null = null;
  access: { token: string; exp: number } | null = null;
  refreshing: Promise<string> | null = null;
  applying = false;
  pushTimer: ReturnType<typeof setTimeout> | null = null;
  cancelSignIn: (() => void) | null = null;
  ready: Promise<void> = Promise.resolve();

  get origin(): string {
    return this.config.origin ?? ACCOUNT_ORIGIN;
  }

  get metaKey(): string {
    return `vantorel.account.${this.config.appId}`;
  }

  init(config: AccountConfig, deps: AccountDeps): Promise<void> {
    this.config = config;
    this.deps = deps;
    this.ready = this.start();
    return this.ready;
  }

  private async start(): Promise<void> {
    try {
      const stored = await this.deps.invoke('vt_account_get_secret', { appId: this.config.appId });
      if (typeof stored !== 'string') return;
      this.secret = parseSecret(stored);
    } catch {
      return;
    }
    if (!this.secret) return;
    this.signedIn();
    await this.syncNow().catch(() => undefined);
  }

  getState(): AccountState {
    return this.state;
  }

  subscribe(listener: AccountListener): () => void {
    this.listeners.add(listener);
    listener(this.state);
    return () => {
      this.listeners.delete(listener);
    };
  }

  async signIn(): Promise<void> {
    await this.ready;
    if (this.state.status === 'signing-in') return;
    const before = this.state;
    this.set({ ...withoutMessage(before), status: 'signing-in' });
    let ended = false;
    let unsubscribe: (() => void) | null = null;
    let replaced: { held: AccountSecret | null; next: AccountSecret } | null = null;
    // A cancel counts from the start, also while the listener is still being set up.
    let cancel: (error: Error) => void = () => undefined;
    const cancelled = new Promise<never>((_resolve, reject) => {
      cancel = reject;
    });
    cancelled.catch(() => undefined);
    this.cancelSignIn = () => cancel(new Error('cancelled'));
    const step = <T>(pending: Promise<T>) => Promise.race([pending, cancelled]);
    try {
      const verifier = randomBase64Url(48);
      const challenge = await step(sha256Base64Url(verifier));
      const stateValue = randomBase64Url(16);
      const port = await step(this.deps.invoke('vt_account_listen'));
      const redirectUri = `http://127.0.0.1:${port}/callback`;
      const device = await step(this.deps.invoke('vt_account_device_name').then(String, () => 'This computer'));
      const wait = new Promise<AccountCallback>((resolve, reject) => {
        this.deps
          .listen(CALLBACK_EVENT, (payload) => {
            const callback = payload as AccountCallback | null;
            if (callback && callback.port === port) resolve(callback);
          })
          .then((unlisten) => {
            // A subscription that arrives after the end is dropped at once.
            if (ended) unlisten();
            else unsubscribe = unlisten;
          }, reject);
      });
      // Settled below; keeps an early rejection from counting as unhandled meanwhile.
      wait.catch(() => undefined);
      const query = new URLSearchParams({
        app: this.config.appId,
        redirect_uri: redirectUri,
        state: stateValue,
        code_challenge: challenge,
        code_challenge_method: 'S256',
        device,
      });
      await step(this.deps.openUrl(`${this.origin}/app/authorize?${query.toString()}`));
      const callback = await step(wait);
      if (callback.error) throw new Error(callback.error === 'access_denied' ? 'cancelled' : callback.error);
      if (!callback.code || callback.state !== stateValue) throw new Error(SIGN_IN_MISMATCH);
      const answer = await this.post<TokenResponse>('/api/token', {
        grant_type: 'authorization_code',
        code: callback.code,
        code_verifier: verifier,
        redirect_uri: redirectUri,
        app: this.config.appId,
      });
      const next: AccountSecret = {
        refreshToken: answer.refresh_token,
        displayName: answer.user.displayName,
        userId: answer.user.id,
      };
      // The secret held now: a refresh or a dropped vault key during the wait counts.
      const held = this.secret;
      if (held && held.userId === next.userId && held.vaultKey && held.vaultId) {
        next.vaultKey = held.vaultKey;
        next.vaultId = held.vaultId;
      }
      replaced = { held, next };
      try {
        await this.store(next);
      } catch (error) {
        // Without a kept secret nothing could ever end the new session on the service.
        await this.logout(answer.access_token);
        throw error;
      }
      this.access = { token: answer.access_token, exp: this.nowMs() + answer.expires_in * 1000 };
    } catch (error) {
      // A secret that could not be kept is not held either.
      if (replaced && this.secret === replaced.next) this.secret = replaced.held;
      const text = failureText(error);
      this.set(text === 'cancelled' ? withoutMessage(before) : { ...before, message: text });
      throw error;
    } finally {
      ended = true;
      this.cancelSignIn = null;
      (unsubscribe as (() => void) | null)?.();
    }
    this.signedIn();
    await this.syncNow().catch(() => undefined);
  }

  cancel(): void {
    this.cancelSignIn?.();
  }

  async signOut(): Promise<void> {
    await this.ready;
    const token = this.access?.token;
    await this.dropAccount({ status: 'signed-out' });
    if (token !== undefined) await this.logout(token);
  }

  // Ends the session of that token on the service; the answer is not read and a failure is ignored.
  private async logout(token: string): Promise<void> {
    await this.deps
      .fetch(`${this.origin}/api/logout`, { method: 'POST', headers: { authorization: `Bearer ${token}` } })
      .catch(() => undefined);
  }

  notifyLocalChange(): void {
    if (this.applying || !this.config) return;
    this.saveMeta({ ...this.meta(), localChangedAt: this.nowMs() });
    if (this.state.status !== 'signed-in') return;
    if (this.pushTimer !== null) clearTimeout(this.pushTimer);
    this.pushTimer = setTimeout(() => {
      this.pushTimer = null;
      this.syncNow().catch(() => undefined);
    }, PUSH_DELAY_MS);
  }

  async syncNow(): Promise<void> {
    if (!this.secret) return;
    try {
      const token = await this.accessToken();
      if (!this.secret?.vaultKey) {
        const vault = await this.getVault(token);
        this.signedIn({ vault: vault ? 'locked' : 'setup', offline: false });
        return;
      }
      if (this.config.syncPrefs === false) {
        this.signedIn({ offline: false, vault: 'ready' });
        return;
      }
      // A forgotten key has already published its own state.
      if (!(await syncPreferences(this))) return;
      this.signedIn({ offline: false, vault: 'ready' });
    } catch (error) {
      if (error instanceof OfflineError && this.secret) this.set({ ...this.state, offline: true });
      throw error;
    }
  }

  setupPassphrase(passphrase: string): Promise<void> {
    return setupPassphrase(this, passphrase);
  }

  unlock(passphrase: string): Promise<void> {
    return unlock(this, passphrase);
  }

  forgetKey(message?: string): Promise<void> {
    return forgetKey(this, message);
  }

  syncContext(): SyncContext | null {
    return syncContext(this);
  }

  // Repeated once after a 401, which dropped the token, so the repeat carries a fresh one.
  async request(path: string, options: RequestInit = {}): Promise<Response> {
    const send = async () => {
      const token = await this.accessToken();
      const headers = new Headers(options.headers);
      headers.set('authorization', `Bearer ${token}`);
      return this.call(path, { ...options, headers });
    };
    const first = await send();
    return first.status === 401 ? send() : first;
  }

  vaultMismatch(message: string): Promise<void> {
    return forgetKey(this, message);
  }

  // Every caller during a refresh shares its one request.
  accessToken(): Promise<string> {
    if (this.access && this.access.exp - REFRESH_MARGIN_MS > this.nowMs()) return Promise.resolve(this.access.token);
    if (!this.refreshing) {
      this.refreshing = this.refresh().finally(() => {
        this.refreshing = null;
      });
    }
    return this.refreshing;
  }

  private async refresh(): Promise<string> {
    const secret = this.secret;
    if (!secret) throw new Error('Signed out');
    try {
      const answer = await this.post<TokenResponse>('/api/token', {
        grant_type: 'refresh_token',
        refresh_token: secret.refreshToken,
      });
      // A sign-out or another user during the request keeps its own secret.
      const current = this.secret as AccountSecret | null;
      if (!current || current.userId !== secret.userId) throw new Error('Signed out');
      await this.store({ ...current, refreshToken: answer.refresh_token, displayName: answer.user.displayName });
      this.access = { token: answer.access_token, exp: this.nowMs() + answer.expires_in * 1000 };
      return answer.access_token;
    } catch (error) {
      if (hasStatus(error, 400)) await this.dropAccount({ status: 'signed-out', message: SIGNED_OUT_BY_SERVICE });
      throw error;
    }
  }

  // Forgets the secret and the token here and in the keychain; a keychain failure changes nothing.
  private async dropAccount(state: AccountState): Promise<void> {
    this.secret = null;
    this.access = null;
    await this.deps.invoke('vt_account_delete_secret', { appId: this.config.appId }).catch(() => undefined);
    this.set(state);
  }

  set(state: AccountState): void {
    this.state = state;
    for (const listener of this.listeners) listener(state);
  }

  meta(): AccountMeta {
    const defaults: AccountMeta = { localChangedAt: 0, lastSync: 0 };
    try {
      const stored: unknown = JSON.parse(this.deps.storage.getItem(this.metaKey) ?? 'null');
      return typeof stored === 'object' && stored !== null ? { ...defaults, ...stored } : defaults;
    } catch {
      return defaults;
    }
  }

  saveMeta(meta: AccountMeta): void {
    try {
      this.deps.storage.setItem(this.metaKey, JSON.stringify(meta));
    } catch {
      // A preference sync that cannot record its time simply runs again.
    }
  }

  collect(): Record<string, string> {
    const values: Record<string, string> = {};
    for (const key of this.config.keys) {
      const value = this.deps.storage.getItem(key);
      if (value !== null) values[key] = value;
    }
    return values;
  }

  // Only while a secret is held. A "ready" vault without a key here is not carried over.
  signedIn(fields: Partial<AccountState> = {}): void {
    if (!this.secret) return;
    const next: AccountState = { status: 'signed-in', displayName: this.secret.displayName };
    const lastSync = this.meta().lastSync;
    if (lastSync) next.lastSync = lastSync;
    const vault = this.secret.vaultKey ? 'ready' : this.state.vault === 'ready' ? undefined : this.state.vault;
    if (vault) next.vault = vault;
    this.set({ ...next, ...fields });
  }

  async getVault(token: string): Promise<VaultInfo | null> {
    const answer = await this.call('/api/vault', { headers: { authorization: `Bearer ${token}` } });
    if (!answer.ok) throw new Error(`Sync failed (${answer.status})`);
    const body = (await answer.json()) as { vault?: VaultInfo | null };
    return body.vault ?? null;
  }

  // The new secret is held at once, before the keychain has it.
  async store(secret: AccountSecret): Promise<void> {
    this.secret = secret;
    await this.deps.invoke('vt_account_set_secret', { appId: this.config.appId, value: secretText(secret) });
  }

  async call(path: string, options: RequestInit = {}): Promise<Response> {
    let answer: Response;
    try {
      answer = await this.deps.fetch(this.origin + path, options);
    } catch {
      throw new OfflineError();
    }
    if (answer.status === 401) this.access = null;
    return answer;
  }

  async post<T>(path: string, body: unknown): Promise<T> {
    const answer = await this.call(path, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    });
    const parsed: unknown = await answer.json().catch(() => ({}));
    const data = (typeof parsed === 'object' && parsed !== null ? parsed : {}) as Record<string, unknown>;
    if (!answer.ok) {
      const text = typeof data.error === 'string' && data.error !== '' ? data.error : '';
      throw statusError(text || `Request failed (${answer.status})`, answer.status);
    }
    return data as T;
  }

  nowMs(): number {
    return this.deps.now ? this.deps.now() : Date.now();
  }
}

export const accountClient = new AccountClient();

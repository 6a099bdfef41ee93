import { base64UrlToBytes } from './base64url';
import type { PrefsClient } from './clientAccess';
import { openText, sameJson, sealText } from './crypto';

export const PREFS_VAULT_CHANGED = 'Encrypted sync was reset. Enter your sync passphrase again.';
export const PREFS_UNREADABLE = 'Your synced settings could not be decrypted. Enter your sync passphrase again.';

interface SettingsBlob {
  v: number;
  vid: string;
  iv: string;
  ct: string;
}

interface SyncedPrefs {
  prefs: Record<string, unknown>;
  changedAt: number;
}

// The preferences named by the configuration, newer side wins. False when the vault key was
// dropped on the way (forgetKey has then published its own state).
export async function syncPreferences(client: PrefsClient): Promise<boolean> {
  const secret = client.secret;
  if (!secret?.vaultKey || !secret.vaultId) return false;
  const { appId, keys, onApplied } = client.config;
  const path = `/api/settings/${appId}`;
  const aad = `${secret.userId}|${appId}`;
  const key = base64UrlToBytes(secret.vaultKey);

  const read = await client.request(path);
  if (!read.ok) throw new Error(`Sync failed (${read.status})`);
  const stored = ((await read.json()) as { data?: SettingsBlob | null }).data ?? null;
  const meta = client.meta();
  const local = client.collect();
  let remote: SyncedPrefs | null = null;
  if (stored) {
    if (stored.vid !== secret.vaultId) {
      await client.forgetKey(PREFS_VAULT_CHANGED);
      return false;
    }
    try {
      remote = JSON.parse(await openText(key, { iv: stored.iv, ct: stored.ct }, aad)) as SyncedPrefs;
    } catch {
      await client.forgetKey(PREFS_UNREADABLE);
      return false;
    }
    if (remote.changedAt > meta.localChangedAt && !sameJson(remote.prefs, local)) {
      client.applying = true;
      try {
        for (const name of keys) {
          const value = remote.prefs[name];
          if (typeof value === 'string') client.deps.storage.setItem(name, value);
        }
      } finally {
        client.applying = false;
      }
      onApplied(remote.prefs as Record<string, string>);
      client.saveMeta({ localChangedAt: remote.changedAt, lastSync: client.nowMs() });
      return true;
    }
  }
  if (!remote || !sameJson(remote.prefs, local)) {
    const changedAt = meta.localChangedAt || client.nowMs();
    const box = await sealText(key, JSON.stringify({ prefs: local, changedAt }), aad);
    const written = await client.request(path, {
      method: 'PUT',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ data: { v: 1, vid: secret.vaultId, iv: box.iv, ct: box.ct } }),
    });
    if (written.status === 409) {
      await client.forgetKey(PREFS_VAULT_CHANGED);
      return false;
    }
    if (!written.ok) throw new Error(`Sync failed (${written.status})`);
    client.saveMeta({ localChangedAt: changedAt, lastSync: client.nowMs() });
  } else {
    client.saveMeta({ ...meta, lastSync: client.nowMs() });
  }
  return true;
}

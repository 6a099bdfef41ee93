// The last-synced sentence of the account panel and the notes sync panel, in the user's locale.
export function lastSyncedText(ms: number): string {
  return `Last synced ${new Date(ms).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' })}.`;
}

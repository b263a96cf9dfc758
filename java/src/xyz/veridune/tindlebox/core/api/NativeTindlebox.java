package xyz.veridune.tindlebox.core.api;

import java.util.Objects;
import xyz.veridune.tindlebox.core.CoreErrorKind;
import xyz.veridune.tindlebox.core.NativeCore;

/**
 * The library's {@link Tindlebox}: each method checks its arguments for the app's own mistakes,
 * calls {@link NativeCore} and reads its result into the value classes. NativeCore stays the
 * library's low-level contract; its Javadoc has what every method here inherits (the order in
 * which arguments are checked, the native memory a call takes). Stateless: the one unlocked vault
 * lives in the library.
 */
final class NativeTindlebox implements Tindlebox {
  static final NativeTindlebox INSTANCE = new NativeTindlebox();

  private NativeTindlebox() {}

  @Override
  public String newRecoveryKey() throws CoreException {
    final String result;
    try {
      result = NativeCore.nativeGenerateRecoveryKey();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  @Override
  public byte[] createVault(byte[] masterPassword, String recoveryKey) throws CoreException {
    Objects.requireNonNull(masterPassword, "masterPassword");
    Objects.requireNonNull(recoveryKey, "recoveryKey");
    final byte[] result;
    try {
      result = NativeCore.nativeCreateVault(masterPassword, recoveryKey);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  @Override
  public VaultSummary unlock(byte[] masterPassword, String recoveryKey, byte[] vaultFile)
      throws CoreException {
    Objects.requireNonNull(masterPassword, "masterPassword");
    Objects.requireNonNull(recoveryKey, "recoveryKey");
    Objects.requireNonNull(vaultFile, "vaultFile");
    final String summary;
    try {
      summary = NativeCore.nativeUnlockVault(masterPassword, recoveryKey, vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.summary(summary);
  }

  @Override
  public VaultSummary openWithDeviceKey(DeviceKey deviceKey, byte[] vaultFile)
      throws CoreException {
    // The holder's own array: the library copies it and leaves it as it was.
    final byte[] key = Objects.requireNonNull(deviceKey, "deviceKey").held();
    Objects.requireNonNull(vaultFile, "vaultFile");
    final String summary;
    try {
      summary = NativeCore.nativeOpenWithDek(key, vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.summary(summary);
  }

  @Override
  public DeviceKey exportDeviceKey() throws CoreException {
    final byte[] result;
    try {
      result = NativeCore.nativeExportDek();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    // A new array that nothing else holds: the holder takes it over.
    return DeviceKey.owning(Documents.required(result));
  }

  @Override
  public VaultSummary summary() throws CoreException {
    final String summary;
    try {
      summary = NativeCore.nativeSummary();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.summary(summary);
  }

  @Override
  public byte[] addEntry(String name, String chainId, byte[] phrase) throws CoreException {
    Objects.requireNonNull(name, "name");
    Objects.requireNonNull(chainId, "chainId");
    Objects.requireNonNull(phrase, "phrase");
    final byte[] result;
    try {
      result = NativeCore.nativeAddEntry(name, chainId, phrase);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  @Override
  public byte[] deleteEntry(String entryId) throws CoreException {
    Objects.requireNonNull(entryId, "entryId");
    final byte[] result;
    try {
      result = NativeCore.nativeDeleteEntry(entryId);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  @Override
  public RevealedWord revealWord(String entryId, int position) throws CoreException {
    Objects.requireNonNull(entryId, "entryId");
    final byte[] result;
    try {
      result = NativeCore.nativeRevealWord(entryId, position);
    } catch (IllegalStateException e) {
      throw callerMistakeOr(CoreException.of(e), "position " + position);
    }
    return new RevealedWord(Documents.required(result));
  }

  @Override
  public MnemonicValidation validateMnemonic(byte[] phrase) throws CoreException {
    Objects.requireNonNull(phrase, "phrase");
    final String verdict;
    try {
      verdict = NativeCore.nativeValidateMnemonic(phrase);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.validation(verdict);
  }

  @Override
  public SecurityInfo securityInfo(byte[] vaultFile) throws CoreException {
    Objects.requireNonNull(vaultFile, "vaultFile");
    final String info;
    try {
      info = NativeCore.nativeSecurityInfo(vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.securityInfo(info);
  }

  @Override
  public VaultId vaultId(byte[] vaultFile) throws CoreException {
    Objects.requireNonNull(vaultFile, "vaultFile");
    final String id;
    try {
      id = NativeCore.nativeVaultId(vaultFile);
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.vaultId(id);
  }

  @Override
  public QrMatrix qrMatrix(String text) throws CoreException {
    Objects.requireNonNull(text, "text");
    final String matrix;
    try {
      matrix = NativeCore.nativeQrMatrix(text);
    } catch (IllegalStateException e) {
      // The text's length is the only input the core refuses, and the length is the app's.
      throw callerMistakeOr(CoreException.of(e), "text of " + text.length() + " characters");
    }
    return Documents.qrMatrix(matrix);
  }

  @Override
  public void lock() {
    NativeCore.nativeLock();
  }

  @Override
  public boolean isUnlocked() {
    return NativeCore.nativeIsUnlocked();
  }

  @Override
  public String version() throws CoreException {
    final String result;
    try {
      result = NativeCore.nativeCoreVersion();
    } catch (IllegalStateException e) {
      throw CoreException.of(e);
    }
    return Documents.required(result);
  }

  /**
   * An {@code INVALID_INPUT} of the core about an argument the app's code chose (a word position,
   * the length of a QR text) is the app's mistake: an {@link IllegalArgumentException} with the
   * core's message and what was passed (never the text itself, which may be a recovery key).
   * Anything else stays the core's failure.
   */
  private static CoreException callerMistakeOr(CoreException failure, String argument) {
    if (failure.getKind() == CoreErrorKind.INVALID_INPUT) {
      throw new IllegalArgumentException(failure.getMessage() + " (" + argument + ")", failure);
    }
    return failure;
  }
}
